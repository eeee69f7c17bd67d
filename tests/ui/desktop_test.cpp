// The window as a citizen of the desktop: what assistive technology reads,
// --help and --version before any window, the designed frame kept on a small
// or highly scaled screen, message boxes centred on the screen, and the
// tree's selection marking the item rather than the whole row.

#include "ui/main_form.h"
#include "ui/main_form_ui.h"
#include "ui/product_info.h"
#include "ui/prompts.h"
#include "ui/startup.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What a file stream received, read back from the start.
std::string Contents(std::FILE* file)
{
    // rewind also clears the stream's error and end-of-file flags, so the text written so far is
    // read back byte by byte from the start.
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

} // namespace

// QtTest runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void accessibleTexts();
    void informationOptions_data();
    void informationOptions();
    void fitFrameToArea_data();
    void fitFrameToArea();
    void realWindowStaysOnScreen();
    void realWindowFrameAsDesigned();
    void messageBoxesCentreOnTheScreen();
    void selectionMarksTheItemNotTheRow();
};

void DesktopTest::accessibleTexts()
{
    struct Row {
        const char* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    };
    // Each row names a child widget by objectName with the role, Name and Description its
    // accessible interface must report; an empty description is expected to read back empty.
    const Row rows[] = {
        {"MenuList", QAccessible::Tree, "Menu items", ""},
        {"AddNodeButton", QAccessible::Button, "Add Node", ""},
        {"AddSubNodeButton", QAccessible::Button, "Add SubNode", ""},
        {"MenuLabel", QAccessible::EditableText, "Menu label", "Enter visible menu text here ..."},
        {"MenuURL", QAccessible::EditableText, "Menu URL",
         "Enter the URL to be executed using this menu item here ..."},
        {"MenuTarget", QAccessible::EditableText, "URL target",
         "Enter the target for the menu URL to be executed here ..."},
        {"ExpandButton", QAccessible::Button, "Expand All", ""},
        {"CollapseButton", QAccessible::Button, "Collapse All", ""},
        {"ExitButton", QAccessible::Button, "Exit", ""},
        {"SaveProjectButton", QAccessible::Button, "Save Project", ""},
        {"GenerateButton", QAccessible::Button, "Generate", ""},
        {"LoadProjectButton", QAccessible::Button, "Load Project", ""},
        {"SeperatorButton", QAccessible::Button, "Seperator", ""},
        {"DeleteButton", QAccessible::Button, "Delete Node", ""},
        {"EditButton", QAccessible::Button, "Edit Node", ""},
        {"BitBtn1", QAccessible::Button, "Apply", ""},
        {"SpeedButton1", QAccessible::Button, "About", "About ..."},
    };
    qv::test::FakePrompts prompts;
    qv::TMainForm form(prompts);
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (const Row& row : rows) {
        // findChild searches all descendants by objectName, so a renamed control fails here with
        // its name in the message.
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(row.control));
        QVERIFY2(w != nullptr, row.control);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(a != nullptr, row.control);
        QCOMPARE(a->role(), row.role);
        QCOMPARE(a->text(QAccessible::Name), QString::fromLatin1(row.name));
        QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(row.description));
        // Reachable from the window, as a screen reader walks it.
        QAccessibleInterface* up = a;
        // Walking parent() must reach the form's own interface; a widget cut off from the
        // accessible tree would end at nullptr.
        while (up != nullptr && up->object() != &form)
            up = up->parent();
        QVERIFY2(up != nullptr, row.control);
        // The descriptions are read out, never shown.
        QVERIFY(w->toolTip().isEmpty());
    }
    // The labels only lend their names; they take no key of their own.
    for (QLabel* label : {form.Ui().Label1, form.Ui().Label2, form.Ui().Label3})
        QVERIFY(!label->text().contains(QLatin1Char('&')));
}

void DesktopTest::informationOptions_data()
{
    // exitCode -1 stands for no value from HandleInformationOptions, meaning the window starts,
    // and then nothing at all may be printed; otherwise printed need only be a prefix of the
    // output. The rows check that Qt's own options such as -platform are passed over, that "--"
    // makes a following "--version" a file name, and that "-version" and "help" are not options.
    const std::string version = std::string("quorvane (Quorvane) ") + qv::product::kVersion + "\n";
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");    // -1: the window starts
    QTest::addColumn<QString>("printed"); // what the output starts with
    QTest::newRow("no arguments") << QStringList{} << -1 << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QString::fromStdString(version);
    QTest::newRow("--version after Qt's options")
        << QStringList{"-platform", "offscreen", "--version"} << 0 << QString::fromStdString(version);
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: quorvane [--help | --version]\n";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: quorvane [--help | --version]\n";
    QTest::newRow("Qt's options only") << QStringList{"-platform", "offscreen"} << -1 << "";
    QTest::newRow("a file named --version") << QStringList{"--", "--version"} << -1 << "";
    QTest::newRow("other words") << QStringList{"menu.qvp", "-version", "help"} << -1 << "";
}

void DesktopTest::informationOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    // storage owns the strings so that argv's c_str pointers stay valid; argv starts with the
    // program name and ends with nullptr, as a real main's does.
    std::vector<std::string> storage{"quorvane"};
    for (const QString& arg : args)
        storage.push_back(arg.toStdString());
    std::vector<const char*> argv;
    for (const std::string& arg : storage)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    // Output goes to a temporary file so that what was printed can be read back with Contents.
    std::FILE* out = std::tmpfile();
    QVERIFY(out != nullptr);
    const auto result = qv::HandleInformationOptions(int(storage.size()), argv.data(), out);
    const std::string text = Contents(out);
    std::fclose(out);
    // value_or(-1) maps "no value" onto the -1 of the data rows.
    QCOMPARE(result.value_or(-1), exitCode);
    if (exitCode < 0)
        QCOMPARE(text, std::string());
    else
        QVERIFY2(text.starts_with(printed.toStdString()), text.c_str());

    // Output that cannot be written fails the run.
    if (exitCode == 0) {
        // /dev/full accepts the open but fails every write, so a run whose output cannot be
        // written must return 1 instead of 0.
        std::FILE* full = std::fopen("/dev/full", "w");
        QVERIFY(full != nullptr);
        QCOMPARE(qv::HandleInformationOptions(int(storage.size()), argv.data(), full), std::optional<int>(1));
        std::fclose(full);
    }
}

void DesktopTest::fitFrameToArea_data()
{
    // Areas are in logical pixels, the screen size over its scale less any panel, e.g. 1366/1.25
    // gives 1093 and 768/1.25 gives 614. The expected frames show the rule: the frame is moved up
    // or left only as far as needed to end inside the area, as 614 - 607 = 7 puts the 607-high
    // frame at y 7, and is cut to the area where it is larger, as 640x480 shows.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("frame");
    const QRect designed = qv::kDesignedFrame;
    QTest::newRow("1920x1080 at scale 1: as designed") << QRect(0, 0, 1920, 1040) << designed;
    QTest::newRow("2560x1440 at scale 2: fits") << QRect(0, 0, 1280, 720) << designed;
    QTest::newRow("1366x768 at 1.25: moved up") << QRect(0, 0, 1093, 614) << QRect(192, 7, 818, 607);
    QTest::newRow("1920x1080 at scale 2: moved, height kept within")
        << QRect(0, 0, 960, 540) << QRect(142, 0, 818, 540);
    QTest::newRow("the same under a top panel") << QRect(0, 32, 960, 508) << QRect(142, 32, 818, 508);
    QTest::newRow("a narrow screen: both kept within") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("a screen to the right of another") << QRect(1920, 0, 960, 540) << QRect(1920, 0, 818, 540);
    // An empty area, with no screen known, leaves the designed frame as it is.
    QTest::newRow("no screen known") << QRect() << designed;
}

void DesktopTest::fitFrameToArea()
{
    QFETCH(QRect, area);
    QFETCH(QRect, frame);
    QCOMPARE(qv::FitFrameToArea(qv::kDesignedFrame, area), frame);
}

// Run on a screen of common size (as designed) and, once more, on a 1920-pixel
// screen at twice the scale (QV_TEST_SCREEN_SCALE=2: moved and kept within).
void DesktopTest::realWindowStaysOnScreen()
{
    qv::test::FakePrompts prompts;
    qv::TMainForm form(prompts);
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScreen* screen = form.screen();
    const QRect area = screen->availableGeometry();
    if (qEnvironmentVariableIsSet("QV_TEST_SCREEN_SCALE")) {
        QCOMPARE(screen->devicePixelRatio(), qEnvironmentVariable("QV_TEST_SCREEN_SCALE").toDouble());
        QVERIFY(!area.contains(qv::kDesignedFrame)); // the case this run is for
    }
    // QTRY_COMPARE polls, since the frame may be placed after the window is first exposed.
    QTRY_COMPARE(form.frameGeometry(), qv::FitFrameToArea(qv::kDesignedFrame, area));
    QVERIFY(area.contains(form.frameGeometry()));
    // When the designed frame fits, fitting must not move it at all.
    if (area.contains(qv::kDesignedFrame))
        QCOMPARE(form.frameGeometry(), qv::kDesignedFrame);
}

// The designed place and size are the outer frame's. Offscreen there is no
// frame; with QV_TEST_WINDOW_MANAGER (a window manager to start on this
// display) the frame is real and the client area is what it leaves.
void DesktopTest::realWindowFrameAsDesigned()
{
    // Without QV_TEST_WINDOW_MANAGER the process is never started and stays NotRunning, so the
    // later state checks skip the frame wait and the terminate.
    QProcess windowManager;
    if (qEnvironmentVariableIsSet("QV_TEST_WINDOW_MANAGER")) {
        windowManager.start(qEnvironmentVariable("QV_TEST_WINDOW_MANAGER"), {});
        QVERIFY(windowManager.waitForStarted());
        QTest::qWait(1000); // until it manages new windows
    }
    {
        qv::test::FakePrompts prompts;
        qv::TMainForm form(prompts);
        qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // With a manager running, the frame margins are filled in only once it takes the window,
        // hence the wait before reading them.
        if (windowManager.state() == QProcess::Running)
            QTRY_VERIFY(!form.windowHandle()->frameMargins().isNull());
        const QMargins frame = form.windowHandle()->frameMargins();
        QTRY_COMPARE(form.frameGeometry(), qv::kDesignedFrame);
        // The client area is the frame less its margins, so its top-left lies the left and top
        // margins inside the frame's.
        QCOMPARE(form.size(), qv::ClientSizeForFrame(frame));
        QCOMPARE(form.geometry().topLeft(), qv::kDesignedFrame.topLeft() + QPoint(frame.left(), frame.top()));
    }
    // The form's scope has closed, so its window is gone before the window manager is stopped.
    if (windowManager.state() == QProcess::Running) {
        windowManager.terminate();
        windowManager.waitForFinished();
    }
}

// Each prompt returns only when its box closes, so a 10 ms timer running inside its modal loop
// finds the active QMessageBox, records its frame's centre once and presses Return to close it.
void DesktopTest::messageBoxesCentreOnTheScreen()
{
    QWidget owner;
    owner.setGeometry(10, 10, 300, 200); // far from the screen's centre
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    qv::QtPrompts prompts;
    const QPoint screenCentre = owner.screen()->availableGeometry().center();
    // Pass 0 checks ShowMessage and pass 1 ShowErrorBox, each with a fresh timer and fresh flags.
    for (int way = 0; way < 2; ++way) {
        QPoint centre;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // seen stops a later timeout from measuring or pressing Return again while the box
            // closes; isVisible skips a box not yet shown.
            if (box == nullptr || seen || !box->isVisible())
                return;
            seen = true;
            centre = box->frameGeometry().center();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        if (way == 0)
            prompts.ShowMessage(&owner, qv::MessageKind::Information, "Information", "one\rtwo\r");
        else
            prompts.ShowErrorBox(&owner, "Cannot open file x.");
        QVERIFY(seen);
        // Two pixels of Manhattan slack allow for rounding of the centre; the owner at 10,10 keeps
        // a box centred on its owner from passing.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box centred at %1,%2").arg(centre.x()).arg(centre.y())));
    }
}

void DesktopTest::selectionMarksTheItemNotTheRow()
{
    qv::test::FakePrompts prompts;
    qv::TMainForm form(prompts);
    form.Tree().InsertItemBefore(nullptr, "Home*index.html");
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeView* view = form.Ui().MenuList;
    view->setCurrentIndex(view->model()->index(0, 0));
    QVERIFY(view->selectionModel()->isSelected(view->model()->index(0, 0)));

    const QRect row = view->visualRect(view->model()->index(0, 0));
    // grab renders at the screen's scale, so logical coordinates are multiplied by
    // devicePixelRatio to reach image pixels; a pixel counts as marked when, at the row's vertical
    // centre, it differs from the Base colour.
    const QImage image = view->viewport()->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QColor base = view->palette().color(QPalette::Active, QPalette::Base);
    auto marked = [&](int x) {
        return image.pixelColor(QPoint(int(x * ratio), int(row.center().y() * ratio))) != base;
    };
    // textEnd estimates where the item's text ends from the font's advance; the right-hand check
    // starts 12 pixels past it to leave room for the margin after the text, then samples every 7
    // pixels.
    const int textEnd = row.left() + view->fontMetrics().horizontalAdvance(QStringLiteral("Home*index.html"));
    // The margin before the text is marked...
    QVERIFY(marked(row.left() + 1));
    // ...but neither the row out to the right edge nor the branch area.
    for (int x = textEnd + 12; x < view->viewport()->width(); x += 7)
        QVERIFY2(!marked(x), qPrintable(QString::number(x)));
    // Every pixel left of the item's rect, the branch and indentation area, must keep the
    // background colour.
    for (int x = 0; x < row.left(); ++x)
        QVERIFY2(!marked(x), qPrintable(QString::number(x)));
}

// QTEST_MAIN supplies main, creating the application object the widgets need, and runs every test
// slot of DesktopTest.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"

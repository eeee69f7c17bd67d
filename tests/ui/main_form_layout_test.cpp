// The stored form against the window's one table of controls: names, kinds,
// places, captions, glyphs, tab order, hints and the plain-key accelerator.
// Most cases run on a plain QWidget so the form is checked apart from the
// window's behaviour; the last ones start the real window as main() does.

#include "ui/main_form.h"
#include "ui/main_form_ui.h"
#include "ui/product_info.h"
#include "ui/startup.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// One designed control: its object name, class name, 96 dpi geometry, caption, tab position, glyph
// size, and whether it is shown.
struct ControlRow {
    const char* name;
    const char* kind;
    int left, top, width, height;
    const char* caption;
    // Tab positions run 0 to 15 in table order, so the tests can take the table order as the tab
    // order.
    int tab; // place in tab order; -1 for controls that take no focus
    // An empty size means the control has no glyph; for buttons it is both the icon size and the
    // pixmap size.
    QSize glyph;
    // Also the expected enabled state, so the hidden UpButton and DownButton must also be
    // disabled.
    bool shown;
};

// The window's controls as designed (96 dpi pixels).
const ControlRow kControls[] = {
    {"MenuList", "QTreeView", 8, 8, 793, 481, "", 0, {}, true},
    {"AddNodeButton", "QPushButton", 8, 496, 97, 25, "Add Node", 1, {13, 13}, true},
    {"AddSubNodeButton", "QPushButton", 8, 520, 97, 25, "Add SubNode", 2, {13, 13}, true},
    {"MenuLabel", "QLineEdit", 168, 496, 249, 21, "", 3, {}, true},
    {"MenuURL", "QLineEdit", 168, 520, 249, 21, "", 4, {}, true},
    {"MenuTarget", "QLineEdit", 168, 544, 105, 21, "", 5, {}, true},
    {"ExpandButton", "QPushButton", 704, 496, 97, 25, "Expand All", 6, {16, 16}, true},
    {"CollapseButton", "QPushButton", 704, 520, 97, 25, "Collapse All", 7, {16, 16}, true},
    {"ExitButton", "QPushButton", 704, 552, 97, 25, "E&xit", 8, {20, 20}, true},
    {"SaveProjectButton", "QPushButton", 592, 496, 97, 25, "Save Project", 9, {20, 20}, true},
    {"GenerateButton", "QPushButton", 592, 552, 97, 25, "Generate", 10, {20, 20}, true},
    {"LoadProjectButton", "QPushButton", 592, 520, 97, 25, "Load Project", 11, {20, 20}, true},
    {"SeperatorButton", "QPushButton", 8, 552, 97, 25, "Seperator", 12, {20, 20}, true},
    {"DeleteButton", "QPushButton", 424, 552, 97, 25, "Delete Node", 13, {17, 17}, true},
    {"EditButton", "QPushButton", 424, 496, 97, 25, "Edit Node", 14, {20, 20}, true},
    {"BitBtn1", "QPushButton", 424, 520, 97, 25, "Apply", 15, {18, 18}, true},
    {"Label1", "QLabel", 112, 496, 52, 13, "Menu label", -1, {}, true},
    {"Label2", "QLabel", 112, 520, 52, 13, "Menu URL", -1, {}, true},
    {"Label3", "QLabel", 112, 544, 52, 13, "URL target", -1, {}, true},
    {"SpeedButton1", "QToolButton", 560, 552, 23, 25, "", -1, {18, 18}, true},
    {"UpButton", "QToolButton", 528, 496, 23, 25, "", -1, {13, 13}, false},
    {"DownButton", "QToolButton", 528, 520, 23, 25, "", -1, {13, 13}, false},
};

// The form on a plain window of its own.
struct Form {
    Form()
    {
        // The window gets the designed client size before the controls are set up on it.
        window.resize(qv::kDesignedClientSize);
        ui.SetupUi(&window);
        // Counts Exit clicks instead of closing anything, so the accelerator tests can see whether
        // the button fired.
        QObject::connect(ui.ExitButton, &QPushButton::clicked, [this] { ++exitClicks; });
    }

    // The members by the names the window's code uses.
    std::map<QString, QWidget*> Members() const
    {
        // These are the 22 ui members, one for each table row; everyControlMatchesTheTable checks
        // both the count and that each member is the child with that name.
        return {{"MenuList", ui.MenuList},
                {"AddNodeButton", ui.AddNodeButton},
                {"AddSubNodeButton", ui.AddSubNodeButton},
                {"MenuLabel", ui.MenuLabel},
                {"MenuURL", ui.MenuURL},
                {"MenuTarget", ui.MenuTarget},
                {"Label1", ui.Label1},
                {"Label2", ui.Label2},
                {"Label3", ui.Label3},
                {"ExpandButton", ui.ExpandButton},
                {"CollapseButton", ui.CollapseButton},
                {"ExitButton", ui.ExitButton},
                {"SaveProjectButton", ui.SaveProjectButton},
                {"GenerateButton", ui.GenerateButton},
                {"LoadProjectButton", ui.LoadProjectButton},
                {"SeperatorButton", ui.SeperatorButton},
                {"DeleteButton", ui.DeleteButton},
                {"EditButton", ui.EditButton},
                {"BitBtn1", ui.BitBtn1},
                {"UpButton", ui.UpButton},
                {"DownButton", ui.DownButton},
                {"SpeedButton1", ui.SpeedButton1}};
    }

    // Shows and activates the window and waits until it is active, because focus and key tests
    // need an active window.
    bool ShowActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    qv::MainFormUi ui;
    int exitClicks = 0;
};

// Returns the text of a button, label or line edit, and an empty string for anything else, such as
// the tree view, which has the empty caption in the table.
QString Caption(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return {};
}

} // namespace

class MainFormLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlMatchesTheTable();
    void tabRunsThroughTheTableAndBack();
    void captionsFitTheirBoxes();
    void glyphStripsShowTheirFirstImage();
    void hintsAreStoredButNeverShown();
    void noButtonIsTheDefault();
    void exitAccelerator_data();
    void exitAccelerator();
    void windowFrameAsDesigned();
    void clientSizeForFrame_data();
    void clientSizeForFrame();
    void controlsStayTopLeftWhenResized();
    void realWindowStartsAsDesigned();
    void realWindowShowState_data();
    void realWindowShowState();
    void realWindowScrollsWhenSmall();
    void realWindowExit_data();
    void realWindowExit();
};

void MainFormLayoutTest::everyControlMatchesTheTable()
{
    Form form;
    form.window.show();
    const auto members = form.Members();
    QCOMPARE(members.size(), std::size(kControls));
    for (const ControlRow& row : kControls) {
        const QString name = QString::fromLatin1(row.name);
        const auto found = form.window.findChildren<QWidget*>(name);
        // Requiring exactly one child per name keeps the name-based lookups in the other tests
        // unambiguous.
        QVERIFY2(found.size() == 1, row.name);
        QWidget* w = found.front();
        QVERIFY2(members.at(name) == w, row.name);
        QVERIFY2(w->inherits(row.kind), row.name);
        QCOMPARE(w->geometry(), QRect(row.left, row.top, row.width, row.height));
        QCOMPARE(Caption(w), QString::fromLatin1(row.caption));
        // Shown and enabled must match the same column, so a hidden control that is still enabled
        // fails here.
        QCOMPARE(w->isVisible(), row.shown);
        QCOMPARE(w->isEnabled(), row.shown);
        // A control takes tab focus only if its policy includes the full TabFocus bit; controls
        // with row.tab of -1 must lack it.
        const bool takesTab = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        QVERIFY2(takesTab == (row.tab >= 0), row.name);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QVERIFY2(!b->icon().isNull(), row.name);
            QCOMPARE(b->iconSize(), row.glyph);
            // The pixmap drawn at the glyph size must have that size in device-independent pixels,
            // whatever the screen scale.
            QCOMPARE(b->icon().pixmap(row.glyph).deviceIndependentSize().toSize(), row.glyph);
        } else {
            // Non-buttons must have an empty glyph in the table, so a glyph given to a label or
            // edit box is caught here.
            QVERIFY2(row.glyph.isEmpty(), row.name);
        }
    }
}

void MainFormLayoutTest::tabRunsThroughTheTableAndBack()
{
    Form form;
    QVERIFY(form.ShowActive());
    form.ui.MenuList->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.ui.MenuList);

    QStringList order;
    // Rows with tab -1 are skipped, leaving the 16 focusable controls in order.
    for (const ControlRow& row : kControls)
        if (row.tab >= 0)
            order << QString::fromLatin1(row.name);
    // Tab walks the table from MenuList to BitBtn1 and then back to MenuList.
    QStringList expected = order.mid(1);
    // The expected list is the order shifted left by one with MenuList wrapped to the end. For
    // example, the first Tab lands on AddNodeButton and the sixteenth lands back on MenuList.
    expected << order.front();

    QStringList visited;
    // One Tab per focusable control, so the walk ends where it began.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);

    // Shift+Tab goes the other way round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // From MenuList, a backward tab wraps to the last control in the order and then steps to the
    // one before it.
    QCOMPARE(QApplication::focusWidget(), form.ui.BitBtn1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.ui.EditButton);
}

void MainFormLayoutTest::captionsFitTheirBoxes()
{
    Form form;
    const QFont font = form.ui.AddNodeButton->font();
    // An 11 pixel font whose line height is at most 14 fits the 13 pixel labels and 21 pixel edit
    // boxes.
    QCOMPARE(font.pixelSize(), 11);
    const QFontMetrics metrics(font);
    QVERIFY(metrics.height() <= 14);
    for (const ControlRow& row : kControls) {
        auto* w = form.window.findChild<QWidget*>(QString::fromLatin1(row.name));
        QCOMPARE(w->font(), font); // every control takes the form's font
        // The ampersand only marks the mnemonic and is not drawn, so it is removed before
        // measuring "E&xit".
        const int text = metrics.horizontalAdvance(QString::fromLatin1(row.caption).remove(QLatin1Char('&')));
        if (qobject_cast<QLabel*>(w))
            QVERIFY2(text <= row.width, row.name);
        else if (qobject_cast<QPushButton*>(w)) // glyph, 4 px, caption, inside the bevel
            QVERIFY2(row.glyph.width() + 4 + text <= row.width - 4, row.name);
    }
    // Each label ends before its edit box begins.
    for (QLabel* label : {form.ui.Label1, form.ui.Label2, form.ui.Label3})
        QVERIFY(label->x() + metrics.horizontalAdvance(label->text()) < form.ui.MenuLabel->x());
}

void MainFormLayoutTest::glyphStripsShowTheirFirstImage()
{
    Form form;
    // Strips of two: the first image is drawn, the second is the disabled look.
    for (QPushButton* b : {form.ui.ExpandButton, form.ui.CollapseButton, form.ui.SaveProjectButton,
                           form.ui.LoadProjectButton, form.ui.SeperatorButton}) {
        const QSize size = b->iconSize();
        const QPixmap normal = b->icon().pixmap(size, QIcon::Normal);
        const QPixmap disabled = b->icon().pixmap(size, QIcon::Disabled);
        QCOMPARE(normal.deviceIndependentSize().toSize(), size);
        // If both states gave the same image, the strip's second picture would not be in use for
        // the disabled state.
        QVERIFY2(normal.toImage() != disabled.toImage(), qPrintable(b->objectName()));
    }
}

void MainFormLayoutTest::hintsAreStoredButNeverShown()
{
    Form form;
    QVERIFY(form.ShowActive());
    const std::pair<QWidget*, const char*> hints[] = {
        {form.ui.MenuLabel, "Enter visible menu text here ..."},
        {form.ui.MenuURL, "Enter the URL to be executed using this menu item here ..."},
        {form.ui.MenuTarget, "Enter the target for the menu URL to be executed here ..."},
        {form.ui.SpeedButton1, "About ..."},
    };
    for (auto [w, hint] : hints) {
        // The hint texts are kept in a "hint" property rather than in the tool tip.
        QCOMPARE(w->property("hint").toString(), QString::fromLatin1(hint));
        const QPoint centre = w->rect().center();
        QHelpEvent help(QEvent::ToolTip, centre, w->mapToGlobal(centre));
        // Sends the same tool-tip request that hovering would, and no tip may appear.
        QApplication::sendEvent(w, &help);
        QVERIFY(!QToolTip::isVisible());
    }
    // No child of the window may carry a tool tip at all.
    for (QWidget* w : form.window.findChildren<QWidget*>())
        QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
}

void MainFormLayoutTest::noButtonIsTheDefault()
{
    Form form;
    // With no default button, Enter only presses the button that has focus, as the Enter rows of
    // the accelerator data expect.
    for (QPushButton* b : form.window.findChildren<QPushButton*>())
        QVERIFY(!b->isDefault());
}

void MainFormLayoutTest::exitAccelerator_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<QString>("typed");

    const int none = Qt::NoModifier;
    // A plain x, with or without Shift, triggers Exit from any button because of the "E&xit"
    // caption. In an edit box the x is typed instead, and in the tree it does nothing. Alt+X
    // triggers Exit from anywhere; Ctrl+X never does.
    QTest::newRow("x on Add Node") << "AddNodeButton" << int(Qt::Key_X) << none << true << "";
    QTest::newRow("x on Exit") << "ExitButton" << int(Qt::Key_X) << none << true << "";
    QTest::newRow("X on Apply") << "BitBtn1" << int(Qt::Key_X) << int(Qt::ShiftModifier) << true << "";
    QTest::newRow("Alt+X on Generate")
        << "GenerateButton" << int(Qt::Key_X) << int(Qt::AltModifier) << true << "";
    QTest::newRow("Alt+X in an edit box")
        << "MenuLabel" << int(Qt::Key_X) << int(Qt::AltModifier) << true << "";
    QTest::newRow("Alt+X in the tree") << "MenuList" << int(Qt::Key_X) << int(Qt::AltModifier) << true << "";
    QTest::newRow("x in an edit box types") << "MenuURL" << int(Qt::Key_X) << none << false << "x";
    QTest::newRow("x in the tree") << "MenuList" << int(Qt::Key_X) << none << false << "";
    QTest::newRow("Ctrl+X on a button")
        << "AddNodeButton" << int(Qt::Key_X) << int(Qt::ControlModifier) << false << "";
    // Enter and Space click only the button that has focus.
    QTest::newRow("Enter on Exit") << "ExitButton" << int(Qt::Key_Return) << none << true << "";
    QTest::newRow("Space on Exit") << "ExitButton" << int(Qt::Key_Space) << none << true << "";
    QTest::newRow("Enter on another button") << "AddNodeButton" << int(Qt::Key_Return) << none << false << "";
    QTest::newRow("Enter in an edit box") << "MenuLabel" << int(Qt::Key_Return) << none << false << "";
    QTest::newRow("another letter on a button") << "EditButton" << int(Qt::Key_E) << none << false << "";
}

void MainFormLayoutTest::exitAccelerator()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, exits);
    QFETCH(QString, typed);

    Form form;
    QVERIFY(form.ShowActive());
    auto* target = form.window.findChild<QWidget*>(focus);
    target->setFocus();
    // Checks that focus really moved before the key is sent, so a failure points at focus rather
    // than at the key.
    QCOMPARE(QApplication::focusWidget(), target);
    // Through the window, as a real key press arrives, so shortcuts apply.
    QTest::keyClick(form.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A shortcut animates its click for a moment before it fires.
    if (exits) {
        QTRY_COMPARE(form.exitClicks, 1);
    } else {
        // A key that should not exit can only be checked by waiting longer than the click
        // animation.
        QTest::qWait(250);
        QCOMPARE(form.exitClicks, 0);
    }
    // For edit boxes, also checks what the key typed: "x" when it did not exit, and nothing when
    // it did.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        QCOMPARE(edit->text(), typed);
}

void MainFormLayoutTest::windowFrameAsDesigned()
{
    QWidget window;
    qv::ApplyWindowFrame(&window);
    // The title is the caption prefix followed by the web address; the next check pins the literal
    // prefix text.
    QCOMPARE(window.windowTitle(), QString::fromLatin1(qv::product::kCaptionPrefix) +
                                       QString::fromLatin1(qv::product::kWebAddress));
    QCOMPARE(window.windowTitle(), QStringLiteral("Zintelbar - Source Generator - v1.0 - ") +
                                       QString::fromLatin1(qv::product::kWebAddress));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without a window manager's frame (offscreen) the outer size is the
    // client size, so the window gets the whole designed size.
    QTRY_COMPARE(window.frameGeometry(), qv::kDesignedFrame);
    // Under a frame no thicker than the designed one the controls' room is
    // never less than designed.
    QVERIFY(window.width() >= qv::kDesignedClientSize.width());
    // Checks that the client area, inside any frame, is at least the designed client size.
    QVERIFY(window.height() >= qv::kDesignedClientSize.height());
}

void MainFormLayoutTest::clientSizeForFrame_data()
{
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    // The expected sizes fit an outer size of 818x607 minus the frame, with a floor of 810x580.
    // For example, a thin frame gives 818-2 by 607-21, which is 816x586. A 37 pixel title bar
    // would leave 570 in height, so the result is raised to 580.
    QTest::newRow("no frame") << QMargins() << QSize(818, 607);
    QTest::newRow("the designed frame") << QMargins(4, 23, 4, 4) << QSize(810, 580);
    QTest::newRow("a thin frame") << QMargins(1, 20, 1, 1) << QSize(816, 586);
    QTest::newRow("a thick title bar") << QMargins(0, 37, 0, 0) << QSize(818, 580);
    QTest::newRow("a thick frame") << QMargins(8, 31, 8, 8) << QSize(810, 580);
}

void MainFormLayoutTest::clientSizeForFrame()
{
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    QCOMPARE(qv::ClientSizeForFrame(frame), client);
}

void MainFormLayoutTest::controlsStayTopLeftWhenResized()
{
    Form form;
    form.window.show();
    // The form has no layout, so the controls keep their designed geometry whether the window
    // grows, shrinks below the controls' extent, or returns to the designed size.
    for (QSize size : {QSize(1200, 900), QSize(300, 200), qv::kDesignedClientSize}) {
        form.window.resize(size);
        QCOMPARE(form.ui.MenuList->geometry(), QRect(8, 8, 793, 481));
        QCOMPARE(form.ui.ExitButton->geometry(), QRect(704, 552, 97, 25));
    }
}

void MainFormLayoutTest::realWindowStartsAsDesigned()
{
    qv::TMainForm form;
    // Starts the window through the same path main() uses, with the startup show state and
    // MenuList as the first focus.
    qv::ShowMainWindow(&form, form.Ui().MenuList, qv::StartupShowState());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Zintelbar - Source Generator - v1.0 - ") +
                                     QString::fromLatin1(qv::product::kWebAddress));
    QTRY_COMPARE(form.frameGeometry(), qv::kDesignedFrame);
    QCOMPARE(form.windowState(), Qt::WindowNoState); // no show state is passed here
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Ui().MenuList);
    // At its designed size every control is in view.
    QVERIFY(!form.ScrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(!form.ScrollArea()->verticalScrollBar()->isVisible());

    // Tab from BitBtn1 returns to MenuList in the real window too.
    form.Ui().BitBtn1->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    // The key is sent through the window handle so that the real window's focus chain handles it.
    QCOMPARE(QApplication::focusWidget(), form.Ui().MenuList);
}

void MainFormLayoutTest::realWindowShowState_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("normal") << int(Qt::WindowNoState);
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("minimised") << int(Qt::WindowMinimized);
}

void MainFormLayoutTest::realWindowShowState()
{
    QFETCH(int, state);
    qv::TMainForm form;
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowState(state));
    QVERIFY(form.isVisible());
    // The requested state may take effect only after the window is shown, so the check retries.
    QTRY_COMPARE(int(form.windowState()), state);
    // Restored, the window comes back to its designed place.
    form.showNormal();
    // Only the top-left corner is compared, because after restoring a window the frame size can
    // differ by window system.
    QTRY_COMPARE(form.frameGeometry().topLeft(), qv::kDesignedFrame.topLeft());
    // The focus widget stays MenuList through minimising or maximising and restoring.
    QCOMPARE(form.focusWidget(), form.Ui().MenuList);
}

void MainFormLayoutTest::realWindowScrollsWhenSmall()
{
    qv::TMainForm form;
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(400, 300);
    // At 400x300 both scroll bars are needed to reach the 818x607 design.
    QTRY_VERIFY(form.ScrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(form.ScrollArea()->verticalScrollBar()->isVisible());
    form.resize(1200, 900);
    // At 1200x900 the vertical bar goes away, and the controls keep their designed places inside
    // the scroll area.
    QTRY_VERIFY(!form.ScrollArea()->verticalScrollBar()->isVisible());
    QCOMPARE(form.Ui().MenuList->geometry(), QRect(8, 8, 793, 481));
    QCOMPARE(form.Ui().ExitButton->pos(), QPoint(704, 552));
}

void MainFormLayoutTest::realWindowExit_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Alt+X in the tree") << "MenuList" << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+X in an edit box") << "MenuTarget" << int(Qt::AltModifier) << true;
    QTest::newRow("x on Add Node") << "AddNodeButton" << int(Qt::NoModifier) << true;
    QTest::newRow("x on Delete Node") << "DeleteButton" << int(Qt::NoModifier) << true;
    QTest::newRow("x in an edit box") << "MenuLabel" << int(Qt::NoModifier) << false;
}

void MainFormLayoutTest::realWindowExit()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);

    qv::TMainForm form;
    // An unsaved item does not hold the window open.
    form.Tree().InsertItemBefore(nullptr, "Home*index.html");
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* target = form.findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_X, Qt::KeyboardModifiers(modifiers));
    if (closes) {
        QTRY_VERIFY(!form.isVisible());
    } else {
        QTest::qWait(250);
        QVERIFY(form.isVisible());
        // A plain x in an edit box types the letter and leaves the window open.
        QCOMPARE(qobject_cast<QLineEdit*>(target)->text(), QStringLiteral("x"));
    }
}

QTEST_MAIN(MainFormLayoutTest)
#include "main_form_layout_test.moc"

// The real message boxes and file dialog behind the Prompts seam, answered by
// key presses and clicks once they are up.

#include "settings_sandbox.h"
#include "support/test_support.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace qv;

namespace {

// Runs `answer` on the first modal dialog of type W that comes up while
// `open` runs. True when it came and `answer` closed it. A dialog that is
// still open after `answer` (a failed check returns early) is rejected here,
// so that `open` returns and the failure is reported instead of hanging.
template <typename W> bool WhenUp(const std::function<void(W*)>& answer, const std::function<void()>& open)
{
    bool seen = false, closed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w == nullptr || seen)
            return;
        seen = true;
        QPointer<W> dialog(w);
        answer(w);
        closed = dialog.isNull() || !dialog->isVisible();
        if (!closed)
            dialog->reject();
    });
    poll.start(10);
    open();
    return seen && closed;
}

// Whether Qt's store for all of the user's Qt programs exists at all.
bool QtProjectStoreExists()
{
#ifdef _WIN32
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .childGroups()
        .contains(QStringLiteral("QtProject"), Qt::CaseInsensitive);
#else
    return QFile::exists(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());
#endif
}

} // namespace

class PromptsTest : public QObject {
    Q_OBJECT
private slots:
    void messageBoxClosesThreeWays_data();
    void messageBoxClosesThreeWays();
    void errorBox();
    void fileDialogSettings();
    void answerThatLeavesTheBoxOpenStillReturns();
    void fileDialogLeavesQtsStoreAsFound();
};

void PromptsTest::messageBoxClosesThreeWays_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Enter") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("OK") << 2;
}

void PromptsTest::messageBoxClosesThreeWays()
{
    QFETCH(int, way);
    QtPrompts prompts;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    const bool up = WhenUp<QMessageBox>(
        [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            if (way == 0)
                QTest::keyClick(box, Qt::Key_Return);
            else if (way == 1)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->buttons().front()->click();
        },
        [&] { prompts.ShowMessage(nullptr, MessageKind::Information, "Information", "one\rtwo\r"); });
    QVERIFY(up);
    QCOMPARE(title, QStringLiteral("Information"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(text, QStringLiteral("one\ntwo\n")); // a lone CR breaks the line
    QCOMPARE(buttons, qsizetype(1));
}

void PromptsTest::errorBox()
{
    QtPrompts prompts;
    QString title, text, button;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QVERIFY(WhenUp<QMessageBox>(
        [&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            button = box->buttons().front()->text();
            QTest::keyClick(box, Qt::Key_Return);
        },
        [&] { prompts.ShowErrorBox(nullptr, "Cannot open file x."); }));
    QCOMPARE(title, QStringLiteral("Quorvane"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("Cannot open file x."));
    QCOMPARE(button.remove(QLatin1Char('&')), QStringLiteral("OK"));
}

void PromptsTest::fileDialogSettings()
{
    qv::test::TempDir dir;
    QtPrompts prompts(/*nativeDialogs=*/false);
    FileDialogRequest request{
        "OpenDialog1", "Load Project", QString::fromStdString(dir.Path().string()), {}, false};
    std::optional<QString> result = QString("not run");
    QVERIFY(WhenUp<QFileDialog>(
        [&](QFileDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("OpenDialog1"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Load Project"));
            QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(d->fileMode(), QFileDialog::AnyFile); // no existence check
            QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(d->defaultSuffix(), QString());
            QCOMPARE(d->directory().absolutePath(),
                     QDir(QString::fromStdString(dir.Path().string())).absolutePath());
            // No file-type list: the dialog filters nothing.
            for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
                auto* w = d->findChild<QWidget*>(QLatin1String(name));
                QVERIFY2(w != nullptr && !w->isVisible(), name);
            }
            QTest::keyClick(d, Qt::Key_Escape);
        },
        [&] { result = prompts.RunFileDialog(nullptr, request); }));
    QVERIFY(!result.has_value());

    // A name that does not exist is taken as typed, also in the open dialog.
    const QString typed = QString::fromStdString(dir.File("nothing-here.txt"));
    QVERIFY(WhenUp<QFileDialog>(
        [&](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        },
        [&] { result = prompts.RunFileDialog(nullptr, request); }));
    QVERIFY(result.has_value());
    QCOMPARE(QDir::toNativeSeparators(*result), typed); // the dialog gives Qt's separators
}

void PromptsTest::answerThatLeavesTheBoxOpenStillReturns()
{
    // What a failed check inside an answer does: return before closing.
    QtPrompts prompts;
    bool answered = false;
    QVERIFY(!WhenUp<QMessageBox>([&](QMessageBox*) { answered = true; },
                                 [&] { prompts.ShowErrorBox(nullptr, "Left open."); }));
    QVERIFY(answered);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void PromptsTest::fileDialogLeavesQtsStoreAsFound()
{
    const qv::test::SettingsSandbox settings(qv::test::SettingsSandbox::CurrentTestName("prompts"));
    qv::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.Path().string());
    QtPrompts prompts(/*nativeDialogs=*/false);
    auto choose = [&] {
        std::optional<QString> result;
        const bool up = WhenUp<QFileDialog>(
            [&](QFileDialog* d) {
                d->setViewMode(QFileDialog::Detail); // a state Qt would keep
                auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit != nullptr);
                edit->setText(QString::fromStdString(dir.File("menu.qvp")));
                QTest::keyClick(edit, Qt::Key_Return);
            },
            [&] {
                result = prompts.RunFileDialog(nullptr, {"SaveDialog1", "Save Project", folder, {}, true});
            });
        return up && result.has_value();
    };

    // Nothing there before: nothing there after.
    QVERIFY(!QtProjectStoreExists());
    QVERIFY(choose());
    QVERIFY(!QtProjectStoreExists());

    // What other Qt programs keep there stays exactly as it was.
    {
        QSettings other(QSettings::UserScope, QStringLiteral("QtProject"));
        other.setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("List"));
        other.setValue(QStringLiteral("Other/width"), 7);
    }
    QVERIFY(choose());
    QSettings after(QSettings::UserScope, QStringLiteral("QtProject"));
    QCOMPARE(after.allKeys(),
             (QStringList{QStringLiteral("FileDialog/viewMode"), QStringLiteral("Other/width")}));
    QCOMPARE(after.value(QStringLiteral("FileDialog/viewMode")).toString(), QStringLiteral("List"));
    QCOMPARE(after.value(QStringLiteral("Other/width")).toInt(), 7);
}

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"

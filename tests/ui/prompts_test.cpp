// The real message boxes and file dialog behind the Prompts seam, answered by
// key presses and clicks once they are up.

#include "support/test_support.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace qv;

namespace {

// Runs `answer` on the first modal widget of type W that comes up while
// `open` runs; returns whether it came.
template <typename W> bool WhenUp(const std::function<void(W*)>& answer, const std::function<void()>& open)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w == nullptr || seen)
            return;
        seen = true;
        answer(w);
    });
    poll.start(10);
    open();
    return seen;
}

} // namespace

class PromptsTest : public QObject {
    Q_OBJECT
private slots:
    void messageBoxClosesThreeWays_data();
    void messageBoxClosesThreeWays();
    void errorBox();
    void fileDialogSettings();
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
            QCOMPARE(d->directory().absolutePath(), QString::fromStdString(dir.Path().string()));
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
    QCOMPARE(result, std::optional<QString>(typed));
}

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"

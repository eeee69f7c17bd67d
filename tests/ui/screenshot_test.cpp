// Shows the real main window the way the program starts it, with a small menu
// in it, grabs what the screen shows and keeps the picture in the build
// folder. ctest runs it offscreen and, through screenshot.cmake, once more on
// an X server (Xvfb), where the grab is what a display would show.
//
// QV_SCREENSHOT names the picture; by default it lands in the working folder.

#include "ui/main_form.h"
#include "ui/startup.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace {

// A small menu: a few links, a submenu with its own children, a separator.
void FillSmallMenu(qv::TMainForm& form)
{
    qv::MenuTree& tree = form.Tree();
    tree.InsertItemBefore(nullptr, "Home*index.html");
    qv::Item products = tree.InsertItemBefore(nullptr, "Products*products.html");
    tree.AppendChildItem(products, "Desk lamps*lamps.html*main");
    tree.AppendChildItem(products, "Reading chairs*chairs.html*main");
    qv::Item sale = tree.AppendChildItem(products, "Sale*sale.html");
    tree.AppendChildItem(sale, "Last year's models*sale/old.html*_blank");
    tree.InsertItemBefore(nullptr, std::string(21, '-'));
    tree.InsertItemBefore(nullptr, "Contact*contact.html*_top");
    tree.ExpandItemSubtree(products);
    tree.SetSelected(sale);
}

QString ScreenshotPath()
{
    const QString named = qEnvironmentVariable("QV_SCREENSHOT");
    if (!named.isEmpty())
        return named;
    return QDir::current().filePath(QStringLiteral("screenshot-%1.png").arg(QGuiApplication::platformName()));
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::ConfigureApplication(); }
    void theApplicationIsQuorvane();
    void theWindowAppearsWithItsMenu();
};

void ScreenshotTest::theApplicationIsQuorvane()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Quorvane"));
    // The title of the application's boxes; the window caption stays as designed.
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Quorvane"));
    const QIcon icon = QApplication::windowIcon();
    for (int size : {16, 32, 48, 128, 256})
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // The window has no icon of its own: it shows the application's.
    qv::TMainForm form;
    QCOMPARE(form.windowIcon().cacheKey(), icon.cacheKey());
}

void ScreenshotTest::theWindowAppearsWithItsMenu()
{
    qv::TMainForm form;
    FillSmallMenu(form);
    form.RunCommand([&] { form.EditButtonClick(form.Ui().EditButton); });
    qv::ShowMainWindow(&form, form.Ui().MenuList, Qt::WindowNoState);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // With no window manager to move it, the window sits where it was designed.
    QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(192, 107));
    QCOMPARE(form.focusWidget(), form.Ui().MenuList); // focused once the window is active

    // What the screen shows inside the window's frame.
    QCoreApplication::processEvents();
    const QRect frame = form.frameGeometry();
    const QImage shot = form.screen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QVERIFY(shot.save(ScreenshotPath()));
    qInfo("screenshot: %s", qPrintable(ScreenshotPath()));
    QCOMPARE(shot.size(), frame.size() * form.screen()->devicePixelRatio());

    // The window is really there: its face between the tree and the buttons,
    // the tree's white ground, and enough colours for text and glyphs.
    // Places are device-independent; the picture has the screen's pixels.
    const qreal scale = form.devicePixelRatio();
    const QPoint client = form.mapToGlobal(QPoint(0, 0)) - frame.topLeft();
    auto at = [&](QPoint p) { return shot.pixelColor(((client + p).toPointF() * scale).toPoint()); };
    QCOMPARE(at(QPoint(300, 492)), form.palette().color(QPalette::Window));
    QCOMPARE(at(QPoint(600, 400)), form.Ui().MenuList->palette().color(QPalette::Base));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 40, qPrintable(QString::number(colours.size())));
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"

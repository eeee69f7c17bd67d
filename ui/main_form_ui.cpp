#include "ui/main_form_ui.h"

#include "ui/product_info.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

// The glyphs and icons are compiled into the static ui library; a static
// library's resources must be registered by hand, outside any namespace.
static void RegisterQuorvaneResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace qv {

namespace {

// Each button's glyph: the file under :/quorvane/glyphs and how many images
// its strip holds (the size of one image is the button's icon size).
struct GlyphSpec {
    const char* button;
    const char* file;
    int images;
};

constexpr GlyphSpec kGlyphs[] = {
    {"AddNodeButton", "add_node", 1},    {"AddSubNodeButton", "add_subnode", 1},
    {"ExpandButton", "expand", 2},       {"CollapseButton", "collapse", 2},
    {"ExitButton", "exit", 1},           {"SaveProjectButton", "save_project", 2},
    {"GenerateButton", "generate", 1},   {"LoadProjectButton", "load_project", 2},
    {"SeperatorButton", "seperator", 2}, {"DeleteButton", "delete", 1},
    {"EditButton", "edit", 1},           {"BitBtn1", "apply", 1},
    {"SpeedButton1", "about", 1},        {"UpButton", "up", 1},
    {"DownButton", "down", 1},
};

// The room a push button's bevel takes on either side, and the gap the style
// leaves between glyph and caption.
constexpr int kButtonBevel = 2;
constexpr int kGlyphSpacing = 4;

// A glyph strip's first image is the picture; a second one is the disabled
// look. Each image also comes doubled pixel for pixel, which a screen of
// twice the density picks, so the pixel art stays sharp there.
QIcon Glyph(const char* file, QSize size, int images)
{
    RegisterQuorvaneResources();
    const QPixmap strip(QStringLiteral(":/quorvane/glyphs/%1.png").arg(QLatin1String(file)));
    QIcon icon;
    auto add = [&](int index, QIcon::Mode mode) {
        const QPixmap image = strip.copy(index * size.width(), 0, size.width(), size.height());
        icon.addPixmap(image, mode);
        QPixmap doubled = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        doubled.setDevicePixelRatio(2);
        icon.addPixmap(doubled, mode);
    };
    add(0, QIcon::Normal);
    if (images > 1)
        add(1, QIcon::Disabled);
    return icon;
}

// The font every control takes: an 11 px sans (the designed 8 pt at 96 dpi),
// narrowed where the local sans runs wider than the one the form was laid out
// with, so that every caption fits its fixed box.
QFont FittedFont(const std::vector<QLabel*>& labels, const std::vector<QPushButton*>& buttons)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);

    std::vector<std::pair<QString, int>> fits;
    for (const QLabel* label : labels)
        fits.emplace_back(label->text(), label->width());
    for (const QPushButton* b : buttons)
        fits.emplace_back(QString(b->text()).remove(QLatin1Char('&')),
                          b->width() - 2 * kButtonBevel - b->iconSize().width() - kGlyphSpacing);
    auto fitsAll = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        return std::all_of(fits.begin(), fits.end(), [&](const auto& fit) {
            return metrics.horizontalAdvance(fit.first) <= fit.second;
        });
    };
    for (int stretch = 100; stretch > QFont::ExtraCondensed && !fitsAll(font); stretch -= 2)
        font.setStretch(stretch - 2);
    return font;
}

// A push button takes no typed characters, so a plain key pressed on one
// works as its window's accelerator: x alone on any push button clicks
// "E&xit", as Alt+X does from anywhere. Edit boxes and the tree view keep
// their characters; they never see this filter.
class PlainKeyAccelerators : public QObject {
public:
    PlainKeyAccelerators(QObject* parent, std::vector<QPushButton*> buttons)
        : QObject(parent), buttons_(std::move(buttons))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (modifiers != Qt::NoModifier || key->text().size() != 1)
            return false;
        const QKeySequence typed(Qt::ALT | Qt::Key(key->text()[0].toUpper().unicode()));
        for (QPushButton* button : buttons_) {
            if (button->isVisible() && button->isEnabled() &&
                QKeySequence::mnemonic(button->text()) == typed) {
                button->click();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QPushButton*> buttons_;
};

// The screen area the window is placed in: that of the screen at its designed
// place, or the primary one; an empty rectangle when there is no screen.
QRect AvailableArea(const QWidget* window)
{
    QScreen* screen = QGuiApplication::screenAt(kDesignedFrame.topLeft());
    if (screen == nullptr)
        screen = window->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Returns the outer frame it asked for.
QRect PlaceAsDesigned(QWidget* window, QMargins frame)
{
    const QRect outer = FitFrameToArea(
        QRect(kDesignedFrame.topLeft(), ClientSizeForFrame(frame).grownBy(frame)), AvailableArea(window));
    window->resize(outer.size().shrunkBy(frame));
    window->move(outer.topLeft());
    return outer;
}

// Settles the window's outer size once the window manager's frame is known.
class FrameSettler : public QObject {
public:
    explicit FrameSettler(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                   event->type() == QEvent::Resize))
            Settle();
        return QObject::eventFilter(watched, event);
    }

private:
    void Settle()
    {
        QWindow* handle = window_->windowHandle();
        if (!handle || !window_->isVisible())
            return;
        const QMargins frame = handle->frameMargins();
        if (settled_ && frame == frame_)
            return;
        // A window manager that adds its frame moves the client area by the
        // frame's thickness and keeps the outer corner where it was asked
        // for: that is no move of its own. The outer place is what counts.
        const QRect client = window_->geometry();
        const QRect outer(client.topLeft() - QPoint(frame.left(), frame.top()), client.size().grownBy(frame));
        if (settled_ && (outer.topLeft() != applied_.topLeft() || client.size() != appliedClient_)) {
            // Placed since by someone else (the user, or Qt's -geometry
            // option): that place stands.
            window_->removeEventFilter(this);
            return;
        }
        settled_ = true;
        frame_ = frame;
        if (window_->windowState() == Qt::WindowNoState)
            applied_ = PlaceAsDesigned(window_, frame);
        else
            applied_ = outer;
        appliedClient_ = window_->size();
        // A real frame only comes once; from then on the size is the user's.
        if (!frame.isNull())
            window_->removeEventFilter(this);
    }

    QWidget* window_;
    QMargins frame_;
    QRect applied_;       // the outer frame asked for
    QSize appliedClient_; // and the client size that went with it
    bool settled_ = false;
};

// What assistive technology reads out for each control, set in one place: an
// edit box is named by the label beside it, the tree by what it holds, the
// icon-only About button by its purpose; push buttons are named by their
// captions already. A stored hint is read as the control's description, as
// it is never shown as a tool tip.
void SetAccessibleTexts(MainFormUi& ui)
{
    ui.Label1->setBuddy(ui.MenuLabel);
    ui.Label2->setBuddy(ui.MenuURL);
    ui.Label3->setBuddy(ui.MenuTarget);
    ui.MenuList->setAccessibleName(QStringLiteral("Menu items"));
    ui.SpeedButton1->setAccessibleName(QStringLiteral("About"));
    for (QWidget* w : {static_cast<QWidget*>(ui.MenuLabel), static_cast<QWidget*>(ui.MenuURL),
                       static_cast<QWidget*>(ui.MenuTarget), static_cast<QWidget*>(ui.SpeedButton1)})
        w->setAccessibleDescription(w->property("hint").toString());
}

} // namespace

void MainFormUi::SetupUi(QWidget* content)
{
    setupUi(content);

    const std::vector<QPushButton*> buttons{
        AddNodeButton,  AddSubNodeButton,  ExpandButton,    CollapseButton, ExitButton, SaveProjectButton,
        GenerateButton, LoadProjectButton, SeperatorButton, DeleteButton,   EditButton, BitBtn1};
    for (const GlyphSpec& glyph : kGlyphs) {
        auto* button = content->findChild<QAbstractButton*>(QLatin1String(glyph.button));
        button->setIcon(Glyph(glyph.file, button->iconSize(), glyph.images));
    }
    content->setFont(FittedFont({Label1, Label2, Label3}, buttons));

    // The arrow buttons are part of the form but never shown or used.
    for (auto* hidden : {UpButton, DownButton})
        hidden->hide();

    auto* accelerators = new PlainKeyAccelerators(content, buttons);
    for (QPushButton* button : buttons)
        button->installEventFilter(accelerators);

    SetAccessibleTexts(*this);
}

QSize ClientSizeForFrame(QMargins frame)
{
    return {std::max(kDesignedClientSize.width(), kDesignedFrame.width() - frame.left() - frame.right()),
            std::max(kDesignedClientSize.height(), kDesignedFrame.height() - frame.top() - frame.bottom())};
}

void ApplyWindowFrame(QWidget* window)
{
    window->setWindowTitle(QString::fromLatin1(product::kCaptionPrefix) +
                           QString::fromLatin1(product::kWebAddress));
    PlaceAsDesigned(window, QMargins());
    window->installEventFilter(new FrameSettler(window));
}

QRect FitFrameToArea(QRect frame, QRect area)
{
    if (area.isEmpty() || area.contains(frame))
        return frame;
    frame.setSize(frame.size().boundedTo(area.size()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

QIcon ApplicationIcon()
{
    RegisterQuorvaneResources();
    QIcon icon;
    for (int size : {16, 32, 48, 128, 256})
        icon.addFile(QStringLiteral(":/quorvane/icon/quorvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace qv

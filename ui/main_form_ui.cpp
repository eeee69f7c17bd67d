#include "ui/main_form_ui.h"

#include "ui/product_info.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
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

// The room a push button leaves for its glyph and caption: its width less the
// bevel on either side.
constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 25;
constexpr int kButtonContentWidth = kButtonWidth - 2 * 2;
constexpr int kGlyphSpacing = 4; // between glyph and caption, as the style draws it
constexpr int kLabelWidth = 52;

struct ButtonSpec {
    const char* name;
    const char* caption;
    int left;
    int top;
    const char* glyph; // file under :/quorvane/glyphs
    int glyphWidth;    // width of one image; the strip may hold two
    int glyphHeight;
    int images;
};

// In tab order (the order matters: SetupUi chains them after MenuList).
constexpr ButtonSpec kButtons[] = {
    {"AddNodeButton", "Add Node", 8, 496, "add_node", 13, 13, 1},
    {"AddSubNodeButton", "Add SubNode", 8, 520, "add_subnode", 13, 13, 1},
    {"ExpandButton", "Expand All", 704, 496, "expand", 16, 16, 2},
    {"CollapseButton", "Collapse All", 704, 520, "collapse", 16, 16, 2},
    {"ExitButton", "E&xit", 704, 552, "exit", 20, 20, 1},
    {"SaveProjectButton", "Save Project", 592, 496, "save_project", 20, 20, 2},
    {"GenerateButton", "Generate", 592, 552, "generate", 20, 20, 1},
    {"LoadProjectButton", "Load Project", 592, 520, "load_project", 20, 20, 2},
    {"SeperatorButton", "Seperator", 8, 552, "seperator", 20, 20, 2},
    {"DeleteButton", "Delete Node", 424, 552, "delete", 17, 17, 1},
    {"EditButton", "Edit Node", 424, 496, "edit", 20, 20, 1},
    {"BitBtn1", "Apply", 424, 520, "apply", 18, 18, 1},
};

constexpr const char* kLabelCaptions[] = {"Menu label", "Menu URL", "URL target"};

// A glyph strip's first image is the picture; a second one is the disabled
// look. Each image also comes doubled pixel for pixel, which a screen of
// twice the density picks, so the pixel art stays sharp there.
QIcon Glyph(const char* file, int width, int height, int images)
{
    RegisterQuorvaneResources();
    const QPixmap strip(QStringLiteral(":/quorvane/glyphs/%1.png").arg(QLatin1String(file)));
    QIcon icon;
    auto add = [&](int index, QIcon::Mode mode) {
        const QPixmap image = strip.copy(index * width, 0, width, height);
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

template <typename W> W* Make(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* Button(QWidget* parent, const ButtonSpec& spec)
{
    auto* b = Make<QPushButton>(parent, spec.name, spec.left, spec.top, kButtonWidth, kButtonHeight);
    b->setText(QString::fromLatin1(spec.caption));
    b->setIcon(Glyph(spec.glyph, spec.glyphWidth, spec.glyphHeight, spec.images));
    b->setIconSize(QSize(spec.glyphWidth, spec.glyphHeight));
    // No button of the window is its default button; as on any form, Enter
    // (like Space) clicks the push button that has the focus.
    b->setDefault(false);
    b->setAutoDefault(true);
    return b;
}

QToolButton* SpeedButton(QWidget* parent, const char* name, int left, int top, const char* glyph, int size)
{
    auto* b = Make<QToolButton>(parent, name, left, top, 23, 25);
    b->setIcon(Glyph(glyph, size, size, 1));
    b->setIconSize(QSize(size, size));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The mnemonic character of a caption ("E&xit" -> 'x'), or a null QChar.
QChar Mnemonic(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] != QLatin1Char('&'))
                return caption[i + 1].toLower();
            ++i;
        }
    }
    return {};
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
        const QChar typed = key->text()[0].toLower();
        for (QPushButton* button : buttons_) {
            if (button->isVisible() && button->isEnabled() && Mnemonic(button->text()) == typed) {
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

QFont FormFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);

    // Every caption with the room it has. Local sans fonts often run wider
    // than the one the form was designed with; narrow the face just enough.
    std::vector<std::pair<QString, int>> fits;
    for (const char* caption : kLabelCaptions)
        fits.emplace_back(QString::fromLatin1(caption), kLabelWidth);
    for (const ButtonSpec& b : kButtons)
        fits.emplace_back(QString::fromLatin1(b.caption).remove(QLatin1Char('&')),
                          kButtonContentWidth - b.glyphWidth - kGlyphSpacing);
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

void MainFormUi::SetupUi(QWidget* content, QTreeView* menuList)
{
    content->setFont(FormFont());

    MenuList = menuList;
    MenuList->setParent(content);
    MenuList->setObjectName(QStringLiteral("MenuList"));
    MenuList->setGeometry(8, 8, 793, 481); // the view sets up its own behaviour

    std::vector<QPushButton*> buttons;
    for (const ButtonSpec& spec : kButtons)
        buttons.push_back(Button(content, spec));
    AddNodeButton = buttons[0];
    AddSubNodeButton = buttons[1];
    ExpandButton = buttons[2];
    CollapseButton = buttons[3];
    ExitButton = buttons[4];
    SaveProjectButton = buttons[5];
    GenerateButton = buttons[6];
    LoadProjectButton = buttons[7];
    SeperatorButton = buttons[8];
    DeleteButton = buttons[9];
    EditButton = buttons[10];
    BitBtn1 = buttons[11];

    MenuLabel = Make<QLineEdit>(content, "MenuLabel", 168, 496, 249, 21);
    MenuURL = Make<QLineEdit>(content, "MenuURL", 168, 520, 249, 21);
    MenuTarget = Make<QLineEdit>(content, "MenuTarget", 168, 544, 105, 21);

    Label1 = Make<QLabel>(content, "Label1", 112, 496, kLabelWidth, 13);
    Label2 = Make<QLabel>(content, "Label2", 112, 520, kLabelWidth, 13);
    Label3 = Make<QLabel>(content, "Label3", 112, 544, kLabelWidth, 13);
    for (auto [label, caption] : {std::pair{Label1, kLabelCaptions[0]}, std::pair{Label2, kLabelCaptions[1]},
                                  std::pair{Label3, kLabelCaptions[2]}}) {
        label->setText(QString::fromLatin1(caption));
        label->setTextFormat(Qt::PlainText);
    }

    SpeedButton1 = SpeedButton(content, "SpeedButton1", 560, 552, "about", 18);
    UpButton = SpeedButton(content, "UpButton", 528, 496, "up", 13);
    DownButton = SpeedButton(content, "DownButton", 528, 520, "down", 13);
    for (auto* hidden : {UpButton, DownButton}) {
        hidden->setEnabled(false);
        hidden->hide();
    }

    // Hint texts are kept on the controls but never shown: no tool tip is set.
    MenuLabel->setProperty("hint", QStringLiteral("Enter visible menu text here ..."));
    MenuURL->setProperty("hint",
                         QStringLiteral("Enter the URL to be executed using this menu item here ..."));
    MenuTarget->setProperty("hint",
                            QStringLiteral("Enter the target for the menu URL to be executed here ..."));
    SpeedButton1->setProperty("hint", QStringLiteral("About ..."));

    QWidget* order[] = {MenuList,        AddNodeButton,     AddSubNodeButton, MenuLabel,
                        MenuURL,         MenuTarget,        ExpandButton,     CollapseButton,
                        ExitButton,      SaveProjectButton, GenerateButton,   LoadProjectButton,
                        SeperatorButton, DeleteButton,      EditButton,       BitBtn1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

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

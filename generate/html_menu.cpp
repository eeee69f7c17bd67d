#include "generate/html_menu.h"

#include <array>
#include <cstdint>

namespace qv {

namespace {

// Everything around the items. The markup alone is a nested list of links;
// the script turns it into a menu button with a popup (ARIA menu roles,
// keyboard, click outside) and the style only applies once it has, so a page
// without script still shows every link. Nothing here is named outside the
// root element's own classes, and the ids the script hands out are checked
// against the page, so several menus can share one page.
constexpr std::string_view kHead =
    R"(<!-- Quorvane menu: a self-contained popup menu (markup, style and script; no external files, no network).
     Paste it into the body of a page saved and served as UTF-8 (<meta charset="utf-8">).
     Item texts are written as UTF-8; texts that were not valid UTF-8 were read as Windows-1252. -->
<nav class="quorvane-menu" aria-label="Menu">
<button type="button" class="quorvane-menu-button" hidden>Menu</button>
<ul class="quorvane-menu-list">
)";

constexpr std::string_view kTail = R"(</ul>
<style>
.quorvane-menu{font:inherit}
.quorvane-menu-js{position:relative;display:inline-block;max-width:100vw}
.quorvane-menu-js .quorvane-menu-button{font:inherit;cursor:pointer}
.quorvane-menu-js ul{display:none;position:absolute;z-index:1000;box-sizing:border-box;width:max-content;min-width:10em;max-width:min(24em,100vw);margin:0;padding:.25em 0;list-style:none;text-align:left;background:#fff;color:#1a1a1a;border:1px solid #767676;border-radius:4px;box-shadow:0 2px 8px rgba(0,0,0,.25)}
.quorvane-menu-js [aria-expanded=true]+ul{display:block}
.quorvane-menu-js .quorvane-menu-list{top:100%;left:0}
.quorvane-menu-js .quorvane-menu-list.quorvane-menu-flip{left:auto;right:0}
.quorvane-menu-js li{position:relative;margin:0;padding:0}
.quorvane-menu-js li ul{top:-.3em;left:100%}
.quorvane-menu-js li ul.quorvane-menu-flip{left:auto;right:100%}
.quorvane-menu-js [role=menuitem]{display:block;padding:.4em 1em;font:inherit;color:inherit;text-decoration:none;overflow-wrap:anywhere;cursor:pointer}
.quorvane-menu-js [role=menuitem][aria-haspopup]::after{content:"\25B8"/"";float:right;margin-left:1em}
.quorvane-menu-js [role=menuitem]:hover,.quorvane-menu-js [role=menuitem][aria-expanded=true]{background:#e8eef6}
.quorvane-menu-js [role=menuitem]:focus{background:#1a4f8b;color:#fff;outline:2px solid #1a4f8b;outline-offset:-2px}
.quorvane-menu-js [aria-disabled=true]{color:#595959;cursor:default}
.quorvane-menu-js hr{margin:.25em 0;border:0;border-top:1px solid #c4c4c4}
@media (max-width:40em){.quorvane-menu-js li ul{position:static;width:auto;min-width:0;max-width:none;margin-left:1em;border:0;border-left:2px solid #c4c4c4;border-radius:0;box-shadow:none}}
</style>
<script>
(function () {
  var root = document.currentScript && document.currentScript.parentNode;
  var button = root && root.querySelector('.quorvane-menu-button');
  var top = root && root.querySelector('.quorvane-menu-list');
  if (!button || !top) return;
  var menus = root.querySelectorAll('ul'), rows = root.querySelectorAll('li'), i, li;
  // Browsers flatten very deep nesting while parsing; a menu whose shape did
  // not survive stays the plain list it is without script.
  for (i = 0; i < rows.length; i++)
    if (rows[i].parentNode.tagName !== 'UL') return;
  for (i = 0; i < menus.length; i++) {
    var first = menus[i].previousElementSibling;
    if (!first || first !== button && first.tagName !== 'SPAN' || !menus[i].firstElementChild) return;
    for (li = menus[i].firstElementChild; li; li = li.nextElementSibling)
      if (li.tagName !== 'LI' || !li.firstElementChild || !/^(A|SPAN|HR)$/.test(li.firstElementChild.tagName)) return;
  }
  var base, n = 0;
  do { base = 'quorvane-menu-' + ++n; } while (document.querySelector('[id^="' + base + '-"]'));
  if (n > 1) root.setAttribute('aria-label', root.getAttribute('aria-label') + ' ' + n);
  button.id = base + '-button';
  top.id = base + '-list';
  button.setAttribute('aria-haspopup', 'true');
  button.setAttribute('aria-controls', top.id);
  button.setAttribute('aria-expanded', 'false');
  for (i = 0; i < menus.length; i++) {
    var menu = menus[i], opener = menu.previousElementSibling;
    if (!opener.id) opener.id = base + '-' + i;
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-labelledby', opener.id);
    for (li = menu.firstElementChild; li; li = li.nextElementSibling) {
      var el = li.firstElementChild;
      if (el.tagName === 'HR') { li.setAttribute('role', 'separator'); continue; }
      li.setAttribute('role', 'none');
      el.setAttribute('role', 'menuitem');
      el.tabIndex = -1;
      if (el.tagName === 'A' && !el.hasAttribute('href')) el.setAttribute('aria-disabled', 'true');
      if (el.nextElementSibling) { el.setAttribute('aria-haspopup', 'true'); el.setAttribute('aria-expanded', 'false'); }
    }
  }
  function items(menu) {
    var list = [];
    for (var li = menu.firstElementChild; li; li = li.nextElementSibling)
      if (li.getAttribute('role') === 'none') list.push(li.firstElementChild);
    return list;
  }
  function focusItem(list, index) {
    if (list.length) list[(index % list.length + list.length) % list.length].focus();
  }
  function closeWithin(menu) {
    var open = menu.querySelectorAll('[aria-expanded=true]');
    for (var i = 0; i < open.length; i++) open[i].setAttribute('aria-expanded', 'false');
  }
  function closeMenu(opener) {
    closeWithin(opener.nextElementSibling);
    opener.setAttribute('aria-expanded', 'false');
  }
  function openMenu(opener) {
    var menu = opener.nextElementSibling;
    if (opener !== button) closeWithin(opener.parentNode.parentNode);
    opener.setAttribute('aria-expanded', 'true');
    menu.classList.remove('quorvane-menu-flip');
    if (menu.getBoundingClientRect().right > document.documentElement.clientWidth) {
      menu.classList.add('quorvane-menu-flip');
      if (menu.getBoundingClientRect().left < 0) menu.classList.remove('quorvane-menu-flip');
    }
    return items(menu);
  }
  function isOpen(opener) { return opener.getAttribute('aria-expanded') === 'true'; }
  button.addEventListener('click', function () {
    if (isOpen(button)) { closeMenu(button); button.focus(); } else focusItem(openMenu(button), 0);
  });
  button.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      var list = openMenu(button);
      focusItem(list, e.key === 'ArrowDown' ? 0 : -1);
    } else if (e.key === 'Escape' && isOpen(button)) {
      closeMenu(button);
    }
  });
  root.addEventListener('keydown', function (e) {
    var item = e.target;
    if (item.getAttribute('role') !== 'menuitem' || e.altKey || e.ctrlKey || e.metaKey) return;
    var menu = item.parentNode.parentNode, opener = menu.previousElementSibling;
    var list = items(menu), index = list.indexOf(item), sub = item.hasAttribute('aria-haspopup');
    switch (e.key) {
      case 'ArrowDown': focusItem(list, index + 1); break;
      case 'ArrowUp': focusItem(list, index - 1); break;
      case 'Home': case 'PageUp': focusItem(list, 0); break;
      case 'End': case 'PageDown': focusItem(list, -1); break;
      case 'ArrowRight': if (!sub) return; focusItem(openMenu(item), 0); break;
      case 'ArrowLeft': if (opener === button) return; closeMenu(opener); opener.focus(); break;
      case 'Escape': closeMenu(opener); opener.focus(); break;
      case 'Tab': button.focus(); closeMenu(button); return;
      case 'Enter': case ' ':
        if (sub) focusItem(openMenu(item), 0);
        else if (e.key === ' ') item.click();
        else return;
        break;
      default:
        if (e.key.length !== 1) return;
        for (var k = 1; k <= list.length; k++) {
          var next = list[(index + k) % list.length];
          if (next.textContent.trim().charAt(0).toLowerCase() === e.key.toLowerCase()) { next.focus(); break; }
        }
    }
    e.preventDefault();
  });
  root.addEventListener('click', function (e) {
    var item = e.target.closest('[role=menuitem]');
    if (!item || !root.contains(item) || item.getAttribute('aria-disabled') === 'true') return;
    if (!item.hasAttribute('aria-haspopup')) { closeMenu(button); button.focus(); return; }
    if (isOpen(item)) closeMenu(item); else openMenu(item);
    item.focus();
  });
  root.addEventListener('focusout', function (e) {
    if (e.relatedTarget && !root.contains(e.relatedTarget)) closeMenu(button);
  });
  document.addEventListener('pointerdown', function (e) {
    if (isOpen(button) && !root.contains(e.target)) closeMenu(button);
  });
  root.classList.add('quorvane-menu-js');
  button.hidden = false;
})();
</script>
</nav>
)";

// The constant parts with every line ending in CR LF, like every file we write.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

constexpr std::string_view kLineEnd = "\r\n";

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1
// control of the same number, as the WHATWG "windows-1252" decoder does.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b1 < lo || b1 > hi)
            return false;
        for (std::size_t k = 2; k < len; ++k) {
            const auto bk = static_cast<unsigned char>(s[i + k]);
            if (bk < 0x80 || bk > 0xBF)
                return false;
        }
        i += len;
    }
    return true;
}

enum class Place { Text, Attribute };

// Escapes decoded text for its place. Both places escape & < > so that no
// text can start a tag or a character reference; attribute values (always
// double-quoted) also escape both quotes. NUL, which HTML parsers drop or
// replace anyway, becomes U+FFFD here so every browser shows the same.
void AppendEscaped(std::string& out, std::string_view s, Place place)
{
    std::size_t done = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::string_view with;
        switch (s[i]) {
        case '&':
            with = "&amp;";
            break;
        case '<':
            with = "&lt;";
            break;
        case '>':
            with = "&gt;";
            break;
        case '"':
            with = place == Place::Attribute ? "&quot;" : "";
            break;
        case '\'':
            with = place == Place::Attribute ? "&#39;" : "";
            break;
        case '\0':
            with = "\xEF\xBF\xBD";
            break;
        default:
            break;
        }
        if (with.empty())
            continue;
        out.append(s.substr(done, i - done)).append(with);
        done = i + 1;
    }
    out.append(s.substr(done));
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string ItemTextToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

bool IsScriptUrl(std::string_view url)
{
    // A browser's URL parser first trims C0 controls and spaces from both
    // ends and removes every tab, LF and CR; the scheme is then an ASCII
    // letter followed by letters, digits, '+', '-' or '.', up to the ':'.
    std::size_t begin = 0, end = url.size();
    while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20)
        --end;
    std::string scheme;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = url[i];
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == ':')
            return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
        const bool ok = IsAsciiAlpha(c) ||
                        (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok || scheme.size() > 16)
            return false; // no scheme (a relative URL), or not one of ours
        scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return false;
}

void WriteHtmlMenu(const MenuTree& tree, ByteSink& out)
{
    static const std::string head = WithCrLf(kHead);
    static const std::string tail = WithCrLf(kTail);
    out.Write(head);

    // Pre-order walk; each submenu's list is closed when the walk climbs
    // back out of it. No indentation: it would grow with the square of the
    // depth. One Write per item keeps a million items cheap.
    std::string chunk;
    std::size_t openSubmenus = 0;
    Item item = tree.FirstTopLevelItem();
    while (item != nullptr) {
        chunk.clear();
        const std::string_view text = tree.ItemText(item);
        if (IsSeparatorText(text)) {
            // A separator's children are dropped, as in the parameter file.
            chunk += "<li><hr></li>";
            chunk += kLineEnd;
        } else {
            std::string decoded;
            if (!IsValidUtf8(text))
                decoded = ItemTextToUtf8(text);
            const ItemFields fields = SplitItemText(decoded.empty() ? std::string_view(text) : decoded);
            if (tree.HasChildItems(item)) {
                chunk += "<li><span>";
                AppendEscaped(chunk, fields.label, Place::Text);
                chunk += "</span>";
                chunk += kLineEnd;
                chunk += "<ul>";
                chunk += kLineEnd;
                out.Write(chunk);
                ++openSubmenus;
                item = tree.FirstChildItem(item);
                continue;
            }
            // An item without a usable URL stays in the menu as plain text
            // (an <a> without href), so that it can never run script.
            chunk += "<li><a";
            if (!fields.url.empty() && !IsScriptUrl(fields.url)) {
                chunk += " href=\"";
                AppendEscaped(chunk, fields.url, Place::Attribute);
                chunk += '"';
                if (!fields.target.empty()) {
                    chunk += " target=\"";
                    AppendEscaped(chunk, fields.target, Place::Attribute);
                    chunk += '"';
                }
            }
            chunk += '>';
            // A link needs a visible name; with no label the URL stands in.
            AppendEscaped(chunk, fields.label.empty() ? fields.url : fields.label, Place::Text);
            chunk += "</a></li>";
            chunk += kLineEnd;
        }
        Item next = tree.NextSiblingItem(item);
        while (next == nullptr && openSubmenus > 0) {
            item = tree.ParentItem(item);
            --openSubmenus;
            chunk += "</ul></li>";
            chunk += kLineEnd;
            next = tree.NextSiblingItem(item);
        }
        out.Write(chunk);
        item = next;
    }
    out.Write(tail);
}

void GenerateHtmlFile(const MenuTree& tree, const std::string& fileName)
{
    AtomicFileWriter file(fileName);
    WriteHtmlMenu(tree, file);
    file.Commit();
}

} // namespace qv

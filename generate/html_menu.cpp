/*
 * Turns a menu tree into an HTML fragment: a nested list of items wrapped in one of two fixed
 * heads and tails, each carrying its own style and script, chosen by HtmlMenuStyle. HtmlMenuWriter
 * writes the head in Begin, one line per item in EnterItem, the closing of a submenu's list in
 * LeaveItem and the tail in End; WriteHtmlMenu and GenerateHtmlFile hand it to the shared tree
 * walkers for a sink or a named file. The markup balances only if LeaveItem comes after the
 * children of each item entered with hasChildren set, because a leaf closes its own row. Texts
 * that are not valid UTF-8 are re-read as Windows-1252 before escaping, and an item whose URL is
 * empty or has a script scheme gets no href. skipping_ and skipLevel_ carry a dropped separator
 * subtree across calls, while chunk_ and decoded_ are scratch buffers reused from item to item.
 */
#include "generate/html_menu.h"

#include "base/utf8.h"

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
constexpr std::string_view kMenuButtonHead =
    R"(<!-- Quorvane menu: a self-contained popup menu (markup, style and script; no external files, no network).
     Paste it into the body of a page saved and served as UTF-8 (<meta charset="utf-8">).
     Item texts are written as UTF-8; texts that were not valid UTF-8 were read as Windows-1252. -->
<nav class="quorvane-menu" aria-label="Menu">
<button type="button" class="quorvane-menu-button" hidden>Menu</button>
<ul class="quorvane-menu-list">
)";

// The script adds behaviour only when the list has exactly the shape EnterItem writes in this
// style. Every row's first element must be an A, SPAN or HR, and every nested list must follow the
// button or a SPAN, which is why a submenu item in this style is always a span and never a link.
// Any other shape makes it return early and leave the plain list. Ids are handed out by counting n
// up until no element on the page has an id with that prefix, so a second menu gets number 2 and a
// label ending in " 2". focusItem wraps with (index % length + length) % length, so for three
// items index -1 gives 2, the last.
constexpr std::string_view kMenuButtonTail = R"(</ul>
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
.quorvane-menu-js [role=menuitem]{display:block;padding:.4em 1em;font:inherit;color:inherit;text-decoration:none;overflow-wrap:break-word;cursor:pointer}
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

// The site navigation. The markup alone is a nested list of links; the
// script adds a button beside (or in place of) each submenu's label that
// shows and hides its list, the hover and keyboard behaviour, and the
// small-screen "Menu" button; only then does the popup layout apply. The
// colours and the small parts of the theme live in two places, so that
// light and dark defaults differ while one custom property set by the page
// overrides both: --quorvane-X is the page's, --qv-X what the rules use.
constexpr std::string_view kDisclosureHead =
    R"(<!-- Quorvane menu: site navigation, each submenu shown and hidden by its own button (markup, style and script; no external files, no network).
     Paste it into the body of a page saved and served as UTF-8 (<meta charset="utf-8">); theme it with the --quorvane-* custom properties.
     Item texts are written as UTF-8; texts that were not valid UTF-8 were read as Windows-1252. -->
<nav class="quorvane-nav" aria-label="Menu">
<button type="button" class="quorvane-nav-menu" hidden>Menu</button>
<ul class="quorvane-nav-list">
)";

// This script accepts a row only when it is a separator row, matched by its exact class, holding
// one HR, or one A or SPAN optionally followed by one UL, the shapes EnterItem writes for this
// style. Changing that class or adding elements to a row turns the script off. It then replaces
// each SPAN label with a toggle button and puts a labelled toggle after a link, so a submenu with
// a link has both. A delay read from --quorvane-open-delay or --quorvane-close-delay must match
// the pattern in time(), so ".4s" gives 400 and "1e3ms" falls back to the default. In heading(),
// side() gives the sign of a cross product, and the pointer counts as heading for the submenu when
// none of the three signs is negative or none is positive, that is, inside or on the triangle.
constexpr std::string_view kDisclosureTail = R"(</ul>
<style>
.quorvane-nav{--qv-text:var(--quorvane-text,#1a1a1a);--qv-background:var(--quorvane-background,#fff);--qv-hover:var(--quorvane-hover-background,#e8eef6);--qv-accent:var(--quorvane-accent,#1a4f8b);--qv-border:var(--quorvane-border,#767676);--qv-separator:var(--quorvane-separator,#8f8f8f);--qv-muted:var(--quorvane-muted-text,#595959);font:var(--quorvane-font);color:var(--qv-text);background:var(--qv-background)}
@media (prefers-color-scheme:dark){.quorvane-nav{--qv-text:var(--quorvane-text,#f2f2f2);--qv-background:var(--quorvane-background,#1e1e1e);--qv-hover:var(--quorvane-hover-background,#33404f);--qv-accent:var(--quorvane-accent,#9cc3ff);--qv-border:var(--quorvane-border,#8f8f8f);--qv-separator:var(--quorvane-separator,#8f8f8f);--qv-muted:var(--quorvane-muted-text,#b3b3b3)}}
.quorvane-nav a{color:inherit}
.quorvane-nav a:not([href]){color:var(--qv-muted)}
.quorvane-nav hr{margin:.25em 0;border:0;border-top:1px solid var(--qv-separator)}
.quorvane-nav-separator{list-style:none}
.quorvane-nav-js{position:relative;max-width:100vw}
.quorvane-nav-js ul{margin:0;padding:0;list-style:none}
.quorvane-nav-js li{position:relative;display:flex;flex-wrap:wrap;margin:0;padding:0}
.quorvane-nav-js .quorvane-nav-list{display:flex;flex-wrap:wrap;gap:var(--quorvane-gap,.25em);padding:var(--quorvane-gap,.25em);background:var(--qv-background)}
.quorvane-nav-js li>a,.quorvane-nav-js li>button,.quorvane-nav-js .quorvane-nav-menu{display:block;box-sizing:border-box;flex:1 1 auto;min-width:0;max-width:100%;margin:0;padding:var(--quorvane-item-padding,.4em .75em);font:inherit;color:inherit;text-align:start;text-decoration:none;overflow-wrap:break-word;background:transparent;border:0;border-radius:var(--quorvane-radius,4px)}
.quorvane-nav-js li>a:not([href]){color:var(--qv-muted)}
.quorvane-nav-js button{cursor:pointer}
.quorvane-nav-js a+.quorvane-nav-toggle{flex:0 0 auto;padding-inline:.5em}
.quorvane-nav-js .quorvane-nav-toggle::after,.quorvane-nav-js .quorvane-nav-menu::after{content:"\25BE"/"";margin-inline-start:.4em}
.quorvane-nav-js li li>.quorvane-nav-toggle::after{content:"\25B8"/""}
.quorvane-nav-js li li>.quorvane-nav-toggle:dir(rtl)::after{content:"\25C2"/""}
.quorvane-nav-js li>a[href]:hover,.quorvane-nav-js button:hover,.quorvane-nav-js [aria-expanded=true]{background:var(--qv-hover)}
.quorvane-nav-js a:focus-visible,.quorvane-nav-js button:focus-visible{outline:2px solid var(--qv-accent);outline-offset:-2px}
.quorvane-nav-js li ul{display:none;position:absolute;z-index:var(--quorvane-z-index,1000);top:100%;inset-inline-start:0;box-sizing:border-box;width:max-content;min-width:var(--quorvane-submenu-min-width,12em);max-width:min(var(--quorvane-submenu-max-width,24em),100vw);padding:.25em;background:var(--qv-background);border:1px solid var(--qv-border);border-radius:var(--quorvane-radius,4px);box-shadow:var(--quorvane-shadow,0 2px 8px rgba(0,0,0,.25))}
.quorvane-nav-js li li ul{top:-.3em;inset-inline-start:100%}
.quorvane-nav-js li ul.quorvane-nav-flip{inset-inline-start:auto;inset-inline-end:0}
.quorvane-nav-js li li ul.quorvane-nav-flip{inset-inline-start:auto;inset-inline-end:100%}
.quorvane-nav-js [aria-expanded=true]+ul{display:block;animation:quorvane-nav-fade var(--quorvane-duration,.12s) ease-out}
@keyframes quorvane-nav-fade{from{opacity:0}}
.quorvane-nav-js li li{display:flex}
.quorvane-nav-js .quorvane-nav-separator{display:block}
.quorvane-nav-js .quorvane-nav-list>.quorvane-nav-separator{display:flex;flex:0 0 auto}
.quorvane-nav-js .quorvane-nav-list>.quorvane-nav-separator>hr{margin:.25em .125em;border-top:0;border-inline-start:1px solid var(--qv-separator)}
.quorvane-nav-js:not(.quorvane-nav-small)>.quorvane-nav-menu{display:none}
.quorvane-nav-small>.quorvane-nav-list{display:none;flex-direction:column}
.quorvane-nav-small>.quorvane-nav-menu[aria-expanded=true]+.quorvane-nav-list{display:flex}
.quorvane-nav-small li ul,.quorvane-nav-small li ul.quorvane-nav-flip{position:static;flex-basis:100%;width:auto;min-width:0;max-width:none;margin-inline-start:var(--quorvane-indent,1em);padding:0;border:0;border-inline-start:2px solid var(--qv-separator);border-radius:0;box-shadow:none}
.quorvane-nav-small .quorvane-nav-list>.quorvane-nav-separator{display:block}
.quorvane-nav-small .quorvane-nav-list>.quorvane-nav-separator>hr{margin:.25em 0;border-inline-start:0;border-top:1px solid var(--qv-separator)}
.quorvane-nav-small li li>.quorvane-nav-toggle::after,.quorvane-nav-small li li>.quorvane-nav-toggle:dir(rtl)::after{content:"\25BE"/""}
@media (prefers-reduced-motion:reduce){.quorvane-nav-js [aria-expanded=true]+ul{animation:none}}
@media (forced-colors:active){.quorvane-nav-js li ul{border:1px solid CanvasText}.quorvane-nav hr,.quorvane-nav-js .quorvane-nav-list>.quorvane-nav-separator>hr{border-color:CanvasText}.quorvane-nav-js a:focus-visible,.quorvane-nav-js button:focus-visible{outline:2px solid Highlight}.quorvane-nav-js [aria-expanded=true]{outline:1px solid CanvasText}.quorvane-nav a:not([href]){color:GrayText}}
</style>
<script>
(function () {
  var root = document.currentScript && document.currentScript.parentNode;
  var menuButton = root && root.querySelector('.quorvane-nav-menu');
  var top = root && root.querySelector('.quorvane-nav-list');
  if (!menuButton || !top || !window.matchMedia) return;
  var lists = root.querySelectorAll('ul'), rows = root.querySelectorAll('li'), i, li, kids;
  // Browsers flatten very deep nesting while parsing; a menu whose shape did
  // not survive stays the plain list it is without script.
  if (top.previousElementSibling !== menuButton) return;
  for (i = 0; i < lists.length; i++) {
    if (!lists[i].firstElementChild || lists[i] !== top && lists[i].parentNode.tagName !== 'LI') return;
    for (li = lists[i].firstElementChild; li; li = li.nextElementSibling) if (li.tagName !== 'LI') return;
  }
  for (i = 0; i < rows.length; i++) {
    kids = rows[i].children;
    if (rows[i].className === 'quorvane-nav-separator' ? kids.length !== 1 || kids[0].tagName !== 'HR' :
        !kids.length || kids.length > 2 ||
        !/^(A|SPAN)$/.test(kids[0].tagName) || kids.length === 2 && kids[1].tagName !== 'UL') return;
  }
  var base, n = 0;
  do { base = 'quorvane-nav-' + ++n; } while (document.querySelector('[id^="' + base + '-"]'));
  if (n > 1) root.setAttribute('aria-label', root.getAttribute('aria-label') + ' ' + n);
  menuButton.id = base + '-menu';
  top.id = base + '-list';
  menuButton.setAttribute('aria-controls', top.id);
  menuButton.setAttribute('aria-expanded', 'false');
  // Each submenu gets its button right before its list: the label itself
  // when it has no link, else a labelled button beside the link.
  for (i = 0; i < lists.length; i++) {
    var list = lists[i], label = list.previousElementSibling;
    if (list === top) continue;
    var toggle = document.createElement('button'), name = label.textContent.trim();
    toggle.type = 'button';
    toggle.className = 'quorvane-nav-toggle';
    if (label.tagName === 'SPAN') {
      while (label.firstChild) toggle.appendChild(label.firstChild);
      label.parentNode.replaceChild(toggle, label);
      if (!name) toggle.setAttribute('aria-label', 'Submenu');
    } else {
      label.parentNode.insertBefore(toggle, list);
      toggle.setAttribute('aria-label', name ? name + ' submenu' : 'Submenu');
    }
    list.id = base + '-' + i;
    toggle.setAttribute('aria-controls', list.id);
    toggle.setAttribute('aria-expanded', 'false');
  }
  var small = false, pinned = new WeakSet();
  function isOpen(t) { return t.getAttribute('aria-expanded') === 'true'; }
  function isToggle(el) { return el && el.className === 'quorvane-nav-toggle'; }
  // The button of the list a row stands in; null for the top list.
  function ownerOf(row) { var list = row.parentNode; return list === top ? null : list.previousElementSibling; }
  function close(t) {
    var inner = t.nextElementSibling.querySelectorAll('[aria-expanded=true]');
    for (var k = 0; k < inner.length; k++) { inner[k].setAttribute('aria-expanded', 'false'); pinned.delete(inner[k]); }
    t.setAttribute('aria-expanded', 'false');
    pinned.delete(t);
  }
  function closeAll() {
    var open = root.querySelectorAll('[aria-expanded=true]');
    for (var k = 0; k < open.length; k++) { open[k].setAttribute('aria-expanded', 'false'); pinned.delete(open[k]); }
  }
  // One open submenu per list; a popup that would leave the window opens
  // toward the other side.
  function open(t) {
    var siblings = t.parentNode.parentNode.querySelectorAll(':scope>li>[aria-expanded=true]');
    for (var k = 0; k < siblings.length; k++) if (siblings[k] !== t) close(siblings[k]);
    t.setAttribute('aria-expanded', 'true');
    var list = t.nextElementSibling;
    list.classList.remove('quorvane-nav-flip');
    if (small) return;
    var width = document.documentElement.clientWidth, r = list.getBoundingClientRect();
    if (r.right > width || r.left < 0) {
      list.classList.add('quorvane-nav-flip');
      r = list.getBoundingClientRect();
      if (r.right > width || r.left < 0) list.classList.remove('quorvane-nav-flip');
    }
  }
  // Below the breakpoint the menu is one "Menu" button over a vertical list.
  // Media queries cannot read custom properties, so the script does.
  function fit() {
    var breakpoint = getComputedStyle(root).getPropertyValue('--quorvane-breakpoint').trim() || '40em';
    var now = matchMedia('not all and (min-width: ' + breakpoint + ')').matches;
    if (now === small) return;
    small = now;
    closeAll();
    root.classList.toggle('quorvane-nav-small', small);
  }
  function time(property, fallback) {
    var m = /^(\d*\.?\d+)(ms|s)$/.exec(getComputedStyle(root).getPropertyValue(property).trim());
    return m ? parseFloat(m[1]) * (m[2] === 's' ? 1000 : 1) : fallback;
  }
  // The controls the arrow keys move between: one per row, its first.
  function controls(list) {
    var found = [];
    for (var row = list.firstElementChild; row; row = row.nextElementSibling) {
      var c = row.firstElementChild;
      if (c && (c.tagName === 'BUTTON' || c.hasAttribute('href'))) found.push(c);
    }
    return found;
  }
  root.addEventListener('click', function (e) {
    var t = e.target.closest('button');
    if (!t || !root.contains(t)) return;
    clearTimeout(timer);
    timer = 0;
    if (t === menuButton) {
      if (isOpen(t)) closeAll(); else t.setAttribute('aria-expanded', 'true');
      return;
    }
    // A pointer click on a list that hovering has just opened keeps it open.
    if (isOpen(t) && e.detail > 0 && !pinned.has(t)) pinned.add(t);
    else if (isOpen(t)) close(t);
    else { open(t); pinned.add(t); }
    shown = wanted = isOpen(t) ? t : null;
  });
  root.addEventListener('keydown', function (e) {
    var el = e.target, row = el.parentNode, key = e.key;
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    if (key === 'Escape') {
      if ((isToggle(el) || el === menuButton) && isOpen(el)) {
        if (el === menuButton) closeAll(); else close(el);
      } else if (row.tagName === 'LI' && ownerOf(row)) {
        close(ownerOf(row));
        ownerOf(row).focus();
      } else if (small && isOpen(menuButton)) {
        closeAll();
        menuButton.focus();
      } else if (root.querySelector('[aria-expanded=true]')) {
        closeAll();
      } else return;
      e.preventDefault();
      return;
    }
    if (row.tagName !== 'LI' || !root.contains(row)) return;
    var list = controls(row.parentNode), at = list.indexOf(row.firstElementChild), next = null;
    var rtl = getComputedStyle(root).direction === 'rtl', across = row.parentNode === top && !small;
    var forward = rtl ? 'ArrowLeft' : 'ArrowRight', back = rtl ? 'ArrowRight' : 'ArrowLeft';
    if (key === 'ArrowDown' && isToggle(el) && isOpen(el)) next = controls(el.nextElementSibling)[0];
    else if (key === (across ? forward : 'ArrowDown')) next = list[at + 1];
    else if (key === (across ? back : 'ArrowUp')) next = list[at - 1];
    else if (key === 'Home') next = list[0];
    else if (key === 'End') next = list[list.length - 1];
    else return;
    e.preventDefault();
    if (next) next.focus();
  });
  root.addEventListener('focusout', function (e) {
    if (e.relatedTarget && !root.contains(e.relatedTarget)) closeAll();
  });
  document.addEventListener('pointerdown', function (e) {
    if (!root.contains(e.target)) closeAll();
  });
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Escape' && !root.contains(document.activeElement)) closeAll();
  });
  // Hovering: a submenu opens once the pointer has rested on its row for the
  // open delay and closes once the pointer has been away for the close delay.
  // While the pointer heads for the open submenu (inside the triangle from
  // where it was to the submenu's near edge) nothing changes, so cutting
  // across a neighbour on the way does not switch menus.
  var timer = 0, shown = null, wanted = null, lastX = NaN, lastY = NaN;
  function hovered(node) {
    for (var row = node.closest('li'); row && root.contains(row); row = row.parentNode.closest('li')) {
      var t = row.querySelector(':scope>.quorvane-nav-toggle');
      if (t) return t;
    }
    return null;
  }
  function side(ax, ay, bx, by, x, y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); }
  function heading(x, y) {
    if (!shown || !isOpen(shown) || isNaN(lastX) || x === lastX && y === lastY) return false;
    var r = shown.nextElementSibling.getBoundingClientRect(), px = lastX, py = lastY, a, b;
    if (py <= r.top) a = [r.left, r.top], b = [r.right, r.top];
    else if (py >= r.bottom) a = [r.left, r.bottom], b = [r.right, r.bottom];
    else if (px <= r.left) a = [r.left, r.top], b = [r.left, r.bottom];
    else if (px >= r.right) a = [r.right, r.top], b = [r.right, r.bottom];
    else return false; // already inside: leaving it is no heading for it
    var s1 = side(px, py, a[0], a[1], x, y), s2 = side(a[0], a[1], b[0], b[1], x, y), s3 = side(b[0], b[1], px, py, x, y);
    return !(s1 < 0 || s2 < 0 || s3 < 0) || !(s1 > 0 || s2 > 0 || s3 > 0);
  }
  function settle() {
    timer = 0;
    var path = [], t, k, now = root.querySelectorAll('.quorvane-nav-toggle[aria-expanded=true]');
    for (t = wanted; t; t = ownerOf(t.parentNode)) path.push(t);
    for (k = 0; k < now.length; k++)
      if (path.indexOf(now[k]) < 0 && !pinned.has(now[k]) && isOpen(now[k])) close(now[k]);
    for (k = path.length - 1; k >= 0; k--) if (!isOpen(path[k])) open(path[k]);
    shown = wanted;
  }
  function aim(target, x, y) {
    var toward = heading(x, y);
    lastX = x;
    lastY = y;
    if (target === shown && !toward) { clearTimeout(timer); timer = 0; wanted = shown; return; }
    if (target === wanted && timer && !toward) return;
    wanted = toward ? wanted : target;
    clearTimeout(timer);
    var opening = wanted && !isOpen(wanted);
    timer = setTimeout(settle, opening ? time('--quorvane-open-delay', 150) : time('--quorvane-close-delay', 400));
  }
  root.addEventListener('pointermove', function (e) {
    if (e.pointerType === 'mouse' && !small) aim(hovered(e.target), e.clientX, e.clientY);
  });
  root.addEventListener('pointerleave', function (e) {
    if (e.pointerType === 'mouse' && !small) aim(null, e.clientX, e.clientY);
  });
  root.classList.add('quorvane-nav-js');
  fit();
  window.addEventListener('resize', fit);
  menuButton.hidden = false;
})();
</script>
</nav>
)";

// The constant parts with every line ending in CR LF, like every file we write.
std::string WithCrLf(std::string_view text)
{
    // Reserves one extra byte per 16 as a guess at the number of lines; the string still grows
    // past it when lines are shorter.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // The raw literals hold bare LFs, so putting a CR before each LF gives CR LF on every line
        // of the result.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Ends the separator row; the other rows spell the same CR LF inside their literals, because item
// lines never pass through WithCrLf.
constexpr std::string_view kLineEnd = "\r\n";

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the C1
// control of the same number, as the WHATWG "windows-1252" decoder does.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes one code point of at most 0xFFFF as one to three bytes, with no four-byte form. That is
// enough for its caller here, which passes either a byte value or a std::uint16_t table entry. For
// example 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For cp below 0x800, cp >> 6 is under 0x20, so it fits the five payload bits after the
        // 110 lead.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Selects whether quotes are escaped; attribute values are always written inside double quotes.
enum class Place { Text, Attribute };

// Escapes decoded text for its place. Both places escape & < > so that no
// text can start a tag or a character reference; attribute values (always
// double-quoted) also escape both quotes. NUL, which HTML parsers drop or
// replace anyway, becomes U+FFFD here so every browser shows the same.
void AppendEscaped(std::string& out, std::string_view s, Place place)
{
    // done marks the start of the run not yet copied, so unchanged bytes are copied in runs
    // between replacements rather than one at a time. Bytes of multi-byte UTF-8 characters are all
    // 0x80 or above, so they match no case and pass through unchanged.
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
            // In element text a quote starts nothing, so the empty replacement leaves it in the
            // pending run.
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
        // An empty replacement means the byte stays part of the run that is copied later.
        if (with.empty())
            continue;
        // Copies the run before byte i and then the replacement. For "a<b" this appends "a&lt;" at
        // i = 1 and sets done to 2, and the final append adds "b".
        out.append(s.substr(done, i - done)).append(with);
        done = i + 1;
    }
    // Copies the tail after the last replacement, or the whole text when nothing needed escaping.
    out.append(s.substr(done));
}

// Compares byte ranges directly, so unlike std::isalpha the result does not depend on the locale.
bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// A text that already is valid UTF-8 comes back unchanged. Otherwise every byte, including those
// that formed valid sequences, is read as one Windows-1252 character: bytes below 0x80 and from
// 0xA0 up map to the code point of the same value, and 0x80..0x9F go through kCp1252High. For
// example, caf followed by byte 0xE9 is not valid UTF-8 and becomes caf followed by 0xC3 0xA9.
std::string ItemTextToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // Each input byte yields one to three output bytes, so twice the size is a starting guess, not
    // a bound.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // In this branch b - 0x80 lies in 0..31, inside the 32-entry table.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

// Returns true only for a URL whose scheme, read as a browser reads it and compared without case,
// is javascript, vbscript or data. A leading space and a tab inside, as in " Java<tab>Script:x",
// still yield javascript and true. "page.html", "/a:b" and "1x:y" have no scheme and give false.
bool IsScriptUrl(std::string_view url)
{
    // A browser's URL parser first trims C0 controls and spaces from both
    // ends and removes every tab, LF and CR; the scheme is then an ASCII
    // letter followed by letters, digits, '+', '-' or '.', up to the ':'.
    std::size_t begin = 0, end = url.size();
    // The cast keeps bytes from 0x80 up from counting as controls on platforms where char is
    // signed.
    while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20)
        --end;
    std::string scheme;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = url[i];
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        // The first colon ends the scheme. A colon before any letter leaves scheme empty, which
        // matches none of the three names.
        if (c == ':')
            return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
        const bool ok = IsAsciiAlpha(c) ||
                        (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        // The length cap stops the loop from collecting a long run of letters. A scheme already
        // past 16 characters cannot be one of the three names, so the next letter returns false.
        if (!ok || scheme.size() > 16)
            return false; // no scheme (a relative URL), or not one of ours
        // Lower-cases ASCII letters only, so "JAVASCRIPT" matches; digits and + - . are kept as
        // they are.
        scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // No colon at all means a relative URL, which runs no script.
    return false;
}

// The style is fixed here, and nothing in this file changes it. The head, the tail and every row
// therefore follow the same style, so the tail's script finds the row shapes it checks for.
HtmlMenuWriter::HtmlMenuWriter(ByteSink& out, HtmlMenuStyle style) : out_(out), style_(style)
{
}

void HtmlMenuWriter::Begin()
{
    // Function-local statics convert each constant to CR LF once, on the first call, and C++ runs
    // that initialisation only once even when threads race. Both variants are built even when only
    // one style is ever used.
    static const std::string menuButton = WithCrLf(kMenuButtonHead);
    static const std::string disclosure = WithCrLf(kDisclosureHead);
    out_.Write(style_ == HtmlMenuStyle::Disclosure ? disclosure : menuButton);
}

void HtmlMenuWriter::End()
{
    // Same once-only conversion for the tails. End must follow the last LeaveItem, because the
    // tail opens with the </ul> that closes the head's top list.
    static const std::string menuButton = WithCrLf(kMenuButtonTail);
    static const std::string disclosure = WithCrLf(kDisclosureTail);
    out_.Write(style_ == HtmlMenuStyle::Disclosure ? disclosure : menuButton);
}

// One item a line and no indentation (it would grow with the square of the
// depth); each submenu's list is closed by its LeaveItem. One Write per item
// keeps a million items cheap.
void HtmlMenuWriter::EnterItem(std::int64_t level, std::string_view text, bool hasChildren)
{
    // While skipping_ is set, only items deeper than skipLevel_ are dropped; the LeaveItem for the
    // separator itself clears the flag.
    if (skipping_ && level > skipLevel_)
        return;
    const bool disclosure = style_ == HtmlMenuStyle::Disclosure;
    // chunk_ keeps its capacity between items, so building a row usually allocates nothing.
    chunk_.clear();
    if (IsSeparatorText(text)) {
        // A separator's children are dropped, as in the parameter file.
        // In the navigation screen readers skip it: a separator inside a
        // list of links tells them nothing, and it must not count as an item.
        chunk_ += disclosure ? "<li class=\"quorvane-nav-separator\" aria-hidden=\"true\"><hr></li>"
                             : "<li><hr></li>";
        chunk_ += kLineEnd;
        out_.Write(chunk_);
        // Only a separator with children starts skipping, because only then does a LeaveItem for
        // it arrive. Its row is already closed, so that LeaveItem must write nothing. For a
        // separator at level 1 whose level-2 child has children, that child's EnterItem and
        // LeaveItem(2) are both swallowed, and LeaveItem(1) ends the skip.
        if (hasChildren) {
            skipping_ = true;
            skipLevel_ = level;
        }
        return;
    }
    // decoded_ stays empty when the text is valid UTF-8. A decoded invalid text is never empty,
    // since each byte yields at least one byte, so empty reliably means the original text is used.
    decoded_.clear();
    if (!IsValidUtf8(text))
        decoded_ = ItemTextToUtf8(text);
    // The label, URL and target are split from the UTF-8 form, so the escaping below only ever
    // sees UTF-8.
    const ItemFields fields = SplitItemText(decoded_.empty() ? text : std::string_view(decoded_));
    // An item without a usable URL is never a link, so that it can never run
    // script. A link needs a visible name; with no label the URL stands in.
    const bool link = !fields.url.empty() && !IsScriptUrl(fields.url);
    // With an empty label and URL "a.html", the row reads a.html. A script URL with an empty label
    // still shows the URL, escaped, as plain text without an href.
    const std::string_view name = fields.label.empty() ? fields.url : fields.label;
    // In the menu button, any item with children becomes a span holding only the label, which is
    // empty when the label is. In the navigation, such an item becomes a span only when it has no
    // usable link; with one, it falls through to the a branch, and the script later adds a toggle
    // beside it.
    if (hasChildren && (!disclosure || !link)) {
        // The parameter file drops a submenu item's URL, and so does the menu
        // button; the navigation keeps it as a link beside the submenu's button.
        chunk_ += "<li><span>";
        AppendEscaped(chunk_, disclosure ? name : fields.label, Place::Text);
        chunk_ += "</span>";
    } else {
        // Reached by leaves in both styles and by navigation submenus that have a link. Without a
        // usable link the a gets no href: the menu-button script then marks it aria-disabled, and
        // the navigation style gives it the muted colour.
        chunk_ += "<li><a";
        if (link) {
            chunk_ += " href=\"";
            AppendEscaped(chunk_, fields.url, Place::Attribute);
            chunk_ += '"';
            // A target is written only together with an href, so an item without a usable link
            // loses its target as well.
            if (!fields.target.empty()) {
                chunk_ += " target=\"";
                AppendEscaped(chunk_, fields.target, Place::Attribute);
                chunk_ += '"';
                // The opened page gets no handle on this one (browsers imply
                // it only for _blank, and not all of them).
                if (disclosure)
                    chunk_ += " rel=\"noopener\"";
            }
        }
        chunk_ += '>';
        AppendEscaped(chunk_, name, Place::Text);
        chunk_ += "</a>";
    }
    // An item with children leaves its row open and opens its list, and LeaveItem writes the
    // matching </ul></li>. A parent P with one leaf child C linking to c.html gives four lines:
    // <li><span>P</span>, then <ul>, then <li><a href="c.html">C</a></li>, then </ul></li> from
    // LeaveItem.
    chunk_ += hasChildren ? "\r\n<ul>\r\n" : "</li>\r\n";
    out_.Write(chunk_);
}

void HtmlMenuWriter::LeaveItem(std::int64_t level)
{
    // A LeaveItem inside the dropped subtree writes nothing. The one at skipLevel_, the
    // separator's own, ends the skip and also writes nothing, because the separator's row was
    // already closed.
    if (skipping_) {
        if (level == skipLevel_)
            skipping_ = false;
        return;
    }
    out_.Write("</ul></li>\r\n");
}

// Writes to any ByteSink; the style decides both the fixed head and tail and the markup of each
// row.
void WriteHtmlMenu(const MenuTree& tree, ByteSink& out, HtmlMenuStyle style)
{
    WriteMenuTree<HtmlMenuWriter>(tree, out, style);
}

// Writes the same fragment to the named file instead of a sink.
void GenerateHtmlFile(const MenuTree& tree, const std::string& fileName, HtmlMenuStyle style)
{
    WriteMenuFile<HtmlMenuWriter>(tree, fileName, style);
}

} // namespace qv

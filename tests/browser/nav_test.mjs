// Drives the system chromium over the site navigation (the default HTML
// menu): its shape, tables of keyboard and pointer scenarios in left-to-right
// and right-to-left pages, small screens, themes, forced colours, axe-core;
// and, for both styles, that a huge label opens its submenu without a freeze.
//
//   node nav_test.mjs PAGES_FOLDER OUTPUT_FOLDER

import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const axeSource = require.resolve('axe-core/axe.min.js');

const [pagesDir, outDir] = process.argv.slice(2);
const executablePath = process.env.QV_CHROMIUM || '/usr/bin/chromium';

const server = createServer(async (req, res) => {
  const name = path.basename(new URL(req.url, 'http://x').pathname);
  res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
  try {
    res.end(await readFile(path.join(pagesDir, name)));
  } catch {
    res.end(`<!DOCTYPE html><html lang="en"><title>${name}</title><p>${name}</p></html>`);
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath,
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

let failures = 0;
async function check(name, body, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 }, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const start = Date.now();
  try {
    await body(page, context);
    assert.deepEqual(errors, [], 'script errors on the page');
    console.log(`ok   ${name} (${Date.now() - start} ms)`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}\n${e.stack || e}`);
  } finally {
    await context.close();
  }
}

// A control's name as a screen reader gives it, and what is open.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.getAttribute('aria-label') || e.textContent.trim();
});
const openToggles = (page) => page.evaluate(() => [...document.querySelectorAll('.quorvane-nav [aria-expanded=true]')]
  .map((e) => e.getAttribute('aria-label') || e.textContent.trim()));
const toggle = (name) => `.quorvane-nav button:is([aria-label="${name}"], :text-is("${name}"))`;
const box = (page, selector) => page.locator(selector).first().boundingBox();

async function axe(page, label) {
  await page.addScriptTag({ path: axeSource });
  const result = await page.evaluate(() => window.axe.run(document));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `axe-core violations (${label})`);
}

await check('disclosure shape: lists of links, a button per submenu, no menu roles', async (page) => {
  const raw = await (await fetch(`${origin}/nav-site.html`)).text();
  assert.ok(!/role=.?menu/.test(raw), 'no menu role anywhere in the fragment');
  await page.goto(`${origin}/nav-site.html`);
  const shape = await page.evaluate(() => {
    const nav = document.querySelector('nav.quorvane-nav');
    return {
      roles: [...nav.querySelectorAll('[role]')].map((e) => e.tagName + ':' + e.getAttribute('role')),
      separators: [...nav.querySelectorAll('.quorvane-nav-separator')].map((li) => li.getAttribute('aria-hidden') + ':' +
        [...li.children].map((e) => e.tagName).join()),
      toggles: [...nav.querySelectorAll('button.quorvane-nav-toggle')].map((b) => [
        b.getAttribute('aria-label') || b.textContent, b.getAttribute('aria-expanded'),
        b.nextElementSibling === document.getElementById(b.getAttribute('aria-controls'))]),
      links: [...nav.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href'),
        a.getAttribute('target'), a.getAttribute('rel')]),
      menuButton: nav.querySelector('.quorvane-nav-menu').getClientRects().length,
      ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
    };
  });
  assert.deepEqual(shape.roles, []);
  assert.deepEqual(shape.separators, ['true:HR']);
  assert.deepEqual(shape.toggles, [['Products submenu', 'false', true], ['More submenu', 'false', true],
    ['Downloads submenu', 'false', true], ['Help', 'false', true]]);
  assert.deepEqual(shape.links.slice(0, 5), [['Home', 'index.html', null, null],
    ['Products', 'products.html', null, null], ['Tools', 'tools.html', '_blank', 'noopener'],
    ['More', 'more.html', null, null], ['Archive', 'archive.html', null, null]]);
  assert.deepEqual(shape.links.find((l) => l[0] === 'Contact'), ['Contact', 'contact.html', 'main', 'noopener']);
  assert.equal(shape.menuButton, 0, 'the Menu button is for small screens only');
  assert.equal(new Set(shape.ids).size, shape.ids.length, 'ids are unique');
});

// Keyboard scenarios: each step is a key and the focused control after it,
// with the open submenus where they matter. Next/Prev stand for the arrow
// keys of the reading direction.
const keyboard = [
  ['Tab, Enter and Escape', [
    ['Tab', 'Home'], ['Tab', 'Products'], ['Tab', 'Products submenu'],
    ['Enter', 'Products submenu', ['Products submenu']],
    ['Tab', 'Tools'], ['Tab', 'More'], ['Tab', 'More submenu'],
    [' ', 'More submenu', ['Products submenu', 'More submenu']],
    ['Tab', 'Archive'],
    ['Escape', 'More submenu', ['Products submenu']],
    ['Escape', 'Products submenu', []],
    ['Tab', 'Contact'],
  ]],
  ['arrows along the bar and down a list', [
    ['Tab', 'Home'], ['Next', 'Products'], ['Next', 'Contact'], ['Next', 'Help'], ['Next', 'Help'],
    ['Prev', 'Contact'], ['Home', 'Home'], ['End', 'Help'],
    ['Enter', 'Help', ['Help']],
    ['ArrowDown', 'FAQ'], ['ArrowDown', 'About'], ['ArrowDown', 'About'], ['ArrowUp', 'FAQ'],
    ['End', 'About'], ['Home', 'FAQ'],
    ['Escape', 'Help', []],
  ]],
  ['focus leaving closes everything', [
    ['Tab', 'Home'], ['End', 'Help'], ['Enter', 'Help', ['Help']], ['Tab', 'FAQ'], ['Tab', 'About'],
    ['Tab', 'a link after the menu', []],
    ['Shift+Tab', 'Help', []],
  ]],
];

for (const [pageName, dir] of [['nav-site.html', 'ltr'], ['nav-rtl.html', 'rtl']]) {
  for (const [name, steps] of keyboard) {
    await check(`keyboard (${dir}): ${name}`, async (page) => {
      await page.goto(`${origin}/${pageName}`);
      for (const [key, want, open] of steps) {
        const real = key === 'Next' ? (dir === 'ltr' ? 'ArrowRight' : 'ArrowLeft')
          : key === 'Prev' ? (dir === 'ltr' ? 'ArrowLeft' : 'ArrowRight') : key;
        await page.keyboard.press(real);
        assert.equal(await focused(page), want, `after ${key}`);
        if (open) assert.deepEqual(await openToggles(page), open, `open after ${key}`);
      }
    });
  }
}

// Pointer scenarios under a fake clock: hover delays (150 ms to open, 400 ms
// to close), the diagonal way into a submenu, clicks and taps.
async function rest(page, selector, ms) {
  const b = await box(page, selector);
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
  await page.clock.runFor(ms);
}
const pointer = [
  ['hover opens after the open delay, leaving closes after the close delay', async (page) => {
    await rest(page, 'a:text-is("Products")', 100);
    assert.deepEqual(await openToggles(page), [], 'not yet at 100 ms');
    await page.clock.runFor(100);
    assert.deepEqual(await openToggles(page), ['Products submenu']);
    await rest(page, 'a:text-is("Tools")', 1000);
    assert.deepEqual(await openToggles(page), ['Products submenu'], 'stays while the pointer is inside');
    await rest(page, 'h1', 300);
    assert.deepEqual(await openToggles(page), ['Products submenu'], 'still there at 300 ms');
    await page.clock.runFor(200);
    assert.deepEqual(await openToggles(page), [], 'closed after the close delay');
  }],
  ['resting on a neighbour switches; heading diagonally for the open submenu does not', async (page) => {
    await rest(page, 'a:text-is("Products")', 200);
    await rest(page, 'a:text-is("More")', 200);
    assert.deepEqual(await openToggles(page), ['Products submenu', 'More submenu']);
    // From the middle of More across Downloads into the bottom of More's submenu.
    const from = await box(page, 'a:text-is("More")');
    const to = await box(page, 'a:text-is("Older news")');
    const [x0, y0] = [from.x + from.width / 2, from.y + from.height / 2];
    const [x1, y1] = [to.x + 10, to.y + to.height - 4];
    let crossed = false;
    for (let i = 1; i <= 12; i++) {
      const [x, y] = [x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12];
      await page.mouse.move(x, y);
      crossed ||= await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.textContent === 'Downloads', [x, y]);
      await page.clock.runFor(40);
    }
    assert.ok(crossed, 'the way crosses Downloads');
    await page.clock.runFor(1000);
    assert.deepEqual(await openToggles(page), ['Products submenu', 'More submenu']);
    await rest(page, 'a:text-is("Downloads")', 200);
    assert.deepEqual(await openToggles(page), ['Products submenu', 'Downloads submenu'], 'resting there switches');
  }],
  ['a click opens at once, a click after hovering keeps it, outside closes', async (page) => {
    await page.click(toggle('Help'));
    assert.deepEqual(await openToggles(page), ['Help']);
    await page.click(toggle('Help'));
    assert.deepEqual(await openToggles(page), []);
    await rest(page, toggle('Help'), 200);
    assert.deepEqual(await openToggles(page), ['Help']);
    await page.click(toggle('Help'));
    await rest(page, 'h1', 1000);
    assert.deepEqual(await openToggles(page), ['Help'], 'clicked open: the pointer leaving keeps it');
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(await openToggles(page), [], 'a click outside closes');
  }],
];
for (const [pageName, dir] of [['nav-site.html', 'ltr'], ['nav-rtl.html', 'rtl']]) {
  for (const [name, body] of pointer) {
    await check(`pointer (${dir}): ${name}`, async (page) => {
      await page.clock.install();
      await page.goto(`${origin}/${pageName}`);
      // From here on time moves only when the test says so.
      await page.clock.pauseAt(Date.now() + 60_000);
      await body(page);
    });
  }
}

for (const [pageName, dir] of [['nav-site.html', 'ltr'], ['nav-rtl.html', 'rtl']]) {
  await check(`touch (${dir}): a tap on a toggle opens its submenu and never navigates`, async (page) => {
    await page.goto(`${origin}/${pageName}`);
    await page.tap(toggle('Products submenu'));
    assert.deepEqual(await openToggles(page), ['Products submenu']);
    await page.tap(toggle('More submenu'));
    assert.deepEqual(await openToggles(page), ['Products submenu', 'More submenu']);
    await page.tap(toggle('Help'));
    assert.deepEqual(await openToggles(page), ['Help']);
    await page.tap(toggle('Help'));
    assert.deepEqual(await openToggles(page), []);
    assert.equal(page.url(), `${origin}/${pageName}`);
    await Promise.all([page.waitForURL(`${origin}/products.html`), page.tap('a:text-is("Products")')]);
  }, { hasTouch: true, isMobile: true });
}

await check('submenus open toward the reading direction', async (page) => {
  for (const [pageName, rtl] of [['nav-site.html', false], ['nav-rtl.html', true]]) {
    await page.goto(`${origin}/${pageName}`);
    await page.click(toggle('Products submenu'));
    await page.click(toggle('More submenu'));
    const row = await box(page, 'a:text-is("More")');
    const sub = await box(page, 'a:text-is("Archive")');
    if (rtl) assert.ok(sub.x + sub.width <= row.x, `${pageName}: More's submenu left of it`);
    else assert.ok(sub.x >= row.x + row.width, `${pageName}: More's submenu right of it`);
  }
});

await check('small screen: one Menu button, nested disclosures', async (page) => {
  await page.goto(`${origin}/nav-site.html`);
  assert.equal(await page.isVisible('.quorvane-nav-menu'), true);
  assert.equal(await page.isVisible('a:text-is("Home")'), false);
  await page.tap('.quorvane-nav-menu');
  await page.tap(toggle('Products submenu'));
  await page.tap(toggle('More submenu'));
  const layout = await page.evaluate(() => [...document.querySelectorAll('.quorvane-nav ul')]
    .filter((ul) => ul.getClientRects().length).map((ul) => {
      const r = ul.getBoundingClientRect();
      return [r.left >= 0 && r.right <= document.documentElement.clientWidth, getComputedStyle(ul).position];
    }));
  assert.deepEqual(layout, [[true, 'static'], [true, 'static'], [true, 'static']]);
  await axe(page, 'small screen, nested open');
  await page.focus(toggle('More submenu'));
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'Products submenu');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'Menu');
  assert.deepEqual(await openToggles(page), []);
}, { viewport: { width: 360, height: 700 }, hasTouch: true });

await check('axe-core: closed, open, nested, RTL, dark, two menus, hostile texts', async (page) => {
  await page.goto(`${origin}/nav-site.html`);
  await axe(page, 'closed');
  await page.click(toggle('Products submenu'));
  await axe(page, 'open');
  await page.click(toggle('More submenu'));
  await page.focus('a:text-is("Archive")');
  await axe(page, 'nested open');
  await page.goto(`${origin}/nav-rtl.html`);
  await page.click(toggle('Products submenu'));
  await page.click(toggle('More submenu'));
  await axe(page, 'rtl nested open');
  await page.emulateMedia({ colorScheme: 'dark' });
  await axe(page, 'dark');
  await page.goto(`${origin}/nav-two.html`);
  const labels = await page.evaluate(() => [...document.querySelectorAll('nav')].map((n) => n.getAttribute('aria-label')));
  assert.deepEqual(labels, ['Menu', 'Menu 2']);
  await page.locator(toggle('Help')).nth(1).click();
  await axe(page, 'two menus');
  await page.goto(`${origin}/nav-hostile.html`);
  const texts = await page.evaluate(() => [...document.querySelectorAll('.quorvane-nav li > :first-child')]
    .map((e) => [e.tagName, e.textContent, e.getAttribute('href')]));
  assert.deepEqual(texts, [
    ['A', '<img src=x onerror="window.pwned=1">', 'a.html'], ['A', 'Run', null], ['A', 'Run too', null],
    ['A', 'Data', null], ['A', '</script><script>window.pwned=5</script>', 'b.html'],
    ['A', 'Quote', 'c.html" onmouseover="window.pwned=6'], ['A', 'Caf\u00e9 \u20ac 5', 'd.html?a=1&b=2'],
    ['A', '</span></li></ul><script>window.pwned=7</script>', 'x'], ['A', 'Inner', 'inner.html'],
  ]);
  await page.hover('text=Quote');
  assert.equal(await page.evaluate(() => window.pwned), undefined, 'no item text ran as script');
  await axe(page, 'hostile');
});

await check('forced colours keep items, focus ring and separators visible', async (page) => {
  await page.emulateMedia({ forcedColors: 'active' });
  await page.goto(`${origin}/nav-site.html`);
  await page.click(toggle('Products submenu'));
  await page.focus('a:text-is("Tools")');
  await page.keyboard.press('ArrowDown');
  const seen = await page.evaluate(() => {
    const nav = document.querySelector('.quorvane-nav');
    const f = getComputedStyle(document.activeElement);
    const sep = getComputedStyle(nav.querySelector('.quorvane-nav-separator > hr'));
    const sub = getComputedStyle(nav.querySelector('[aria-expanded=true] + ul'));
    return {
      hidden: [...nav.querySelectorAll('.quorvane-nav-list > li > :first-child, [aria-expanded=true] + ul > li > :first-child')]
        .filter((e) => !e.getClientRects().length || getComputedStyle(e).visibility !== 'visible').length,
      focus: [f.outlineStyle, parseFloat(f.outlineWidth) >= 2, f.outlineColor !== f.backgroundColor],
      separator: [sep.borderInlineStartStyle, parseFloat(sep.borderInlineStartWidth) >= 1,
        sep.borderInlineStartColor !== getComputedStyle(nav).backgroundColor],
      popupBorder: [sub.borderTopStyle, parseFloat(sub.borderTopWidth) >= 1],
    };
  });
  assert.deepEqual(seen, { hidden: 0, focus: ['solid', true, true], separator: ['solid', true, true],
    popupBorder: ['solid', true] });
  await axe(page, 'forced colours');
});

await check('custom properties theme it; colour scheme and reduced motion follow the user', async (page) => {
  await page.goto(`${origin}/nav-site.html`);
  const style = () => page.evaluate(() => {
    const nav = document.querySelector('.quorvane-nav');
    const link = getComputedStyle(nav.querySelector('a'));
    const open = nav.querySelector('[aria-expanded=true] + ul');
    return [getComputedStyle(nav).backgroundColor, link.color, link.paddingTop, link.borderTopLeftRadius,
      link.fontStyle, getComputedStyle(nav.querySelector('.quorvane-nav-menu')).display,
      open ? getComputedStyle(open).animationName : null];
  });
  await page.click(toggle('Help'));
  assert.deepEqual(await style(), ['rgb(255, 255, 255)', 'rgb(26, 26, 26)', '6.4px', '4px', 'normal', 'none',
    'quorvane-nav-fade']);
  await page.emulateMedia({ colorScheme: 'dark', reducedMotion: 'reduce' });
  assert.deepEqual(await style(), ['rgb(30, 30, 30)', 'rgb(242, 242, 242)', '6.4px', '4px', 'normal', 'none',
    'none']);
  await page.addStyleTag({ content: ':root{--quorvane-background:rgb(1, 2, 3);--quorvane-text:rgb(250, 250, 250);' +
    '--quorvane-item-padding:7px;--quorvane-radius:9px;--quorvane-font:italic 20px monospace;--quorvane-breakpoint:2000px}' });
  // The breakpoint is read again when the window's size changes.
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.waitForSelector('.quorvane-nav-small', { state: 'attached' });
  assert.deepEqual(await style(), ['rgb(1, 2, 3)', 'rgb(250, 250, 250)', '7px', '9px', 'italic', 'block',
    null]);
});

await check('without script: a nested list of links', async (page) => {
  await page.goto(`${origin}/nav-site.html`);
  assert.equal(await page.isVisible('.quorvane-nav-menu'), false);
  for (const name of ['Home', 'Tools', 'Archive', 'Linux', 'FAQ'])
    assert.equal(await page.isVisible(`a:text-is("${name}")`), true, name);
  assert.equal(await page.locator('.quorvane-nav [aria-expanded], .quorvane-nav button:visible').count(), 0);
}, { javaScriptEnabled: false });

await check('deep menus', async (page) => {
  await page.goto(`${origin}/nav-deep100.html`);
  // Each level is a link and its submenu's button; the keys are the
  // keyboard tables' business, so the levels open by clicks.
  await page.evaluate(() => {
    for (const b of document.querySelectorAll('.quorvane-nav-toggle')) b.click();
  });
  assert.equal((await openToggles(page)).length, 99);
  await page.focus('a:text-is("Level 100")');
  assert.equal(await page.isVisible('a:text-is("Level 100")'), true);
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'Level 99 submenu');
  await page.goto(`${origin}/nav-deep1000.html`);
  const plain = await page.evaluate(() => [document.querySelector('.quorvane-nav-menu').hidden,
    document.querySelectorAll('.quorvane-nav button').length, document.querySelectorAll('.quorvane-nav li').length]);
  assert.deepEqual(plain, [true, 1, 1000], 'past the parser\'s nesting limit it stays the plain list');
});

// A label of a megabyte without a space: opening its submenu must finish
// (the bound is generous; a freeze takes minutes).
for (const [pageName, open] of [['nav-long.html', 'button.quorvane-nav-toggle'], ['long.html', '.quorvane-menu span']]) {
  await check(`a 1 MB label opens its submenu without a freeze (${pageName})`, async (page) => {
    await page.goto(`${origin}/${pageName}`);
    if (pageName === 'long.html') await page.click('.quorvane-menu-button');
    const opened = page.evaluate((selector) => {
      document.querySelector(selector).click();
      return document.querySelector('a[href="x.html"]').getBoundingClientRect().width;
    }, open);
    const late = new Promise((resolve) => setTimeout(resolve, 5000, 'late'));
    const width = await Promise.race([opened, late]);
    assert.notEqual(width, 'late', 'the submenu did not open within 5 s');
    assert.ok(width > 0 && width <= 1024, `the long item wraps inside the window (${width})`);
  });
}

await check('screenshots for the documentation', async (page) => {
  await page.goto(`${origin}/nav-example.html`);
  await page.click(toggle('Products submenu'));
  await page.click(toggle('More submenu'));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(outDir, 'html-menu-desktop.png'), clip: { x: 0, y: 0, width: 640, height: 330 } });
  await page.setViewportSize({ width: 360, height: 560 });
  await page.click('.quorvane-nav-menu');
  await page.click(toggle('Products submenu'));
  await page.click(toggle('More submenu'));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(outDir, 'html-menu-small.png') });
});

await browser.close();
server.close();
if (failures) {
  console.log(`${failures} navigation check(s) failed`);
  process.exit(1);
}
console.log(`all navigation checks passed; screenshots in ${outDir}`);

// Drives the system chromium over the generated menu pages: opening and
// walking the menu by keyboard and mouse, links and targets, closing, small
// screens, the page without script, hostile item texts, and axe-core.
//
//   node menu_test.mjs PAGES_FOLDER OUTPUT_FOLDER
//
// The pages are served from a tiny localhost server, so that following a
// link can be observed; every page that does not exist answers with a stub.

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
  try {
    const body = await readFile(path.join(pagesDir, name));
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(body);
  } catch {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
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
  try {
    await body(page, context);
    assert.deepEqual(errors, [], 'script errors on the page');
    console.log(`ok   ${name}`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}\n${e.stack || e}`);
  } finally {
    await context.close();
  }
}

// What the page tells about focus and state.
const focused = (page) => page.evaluate(() => document.activeElement.textContent.trim());
const expanded = (page, name) =>
  page.evaluate((n) => [...document.querySelectorAll('[aria-expanded]')]
    .find((e) => e.textContent.trim() === n).getAttribute('aria-expanded'), name);
const visibleItems = (page) => page.evaluate(() => [...document.querySelectorAll('[role=menuitem]')]
  .filter((e) => e.getClientRects().length > 0).map((e) => e.textContent.trim()));

async function axe(page, label) {
  await page.addScriptTag({ path: axeSource });
  const result = await page.evaluate(() => window.axe.run(document));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `axe-core violations (${label})`);
}

await check('roles and structure', async (page) => {
  await page.goto(`${origin}/site.html`);
  assert.equal(await page.isVisible('.quorvane-menu-button'), true);
  assert.deepEqual(await visibleItems(page), [], 'the popup starts closed');
  const shape = await page.evaluate(() => {
    const button = document.querySelector('.quorvane-menu-button');
    const top = document.getElementById(button.getAttribute('aria-controls'));
    return {
      haspopup: button.getAttribute('aria-haspopup'),
      topRole: top.getAttribute('role'),
      labelledBy: top.getAttribute('aria-labelledby') === button.id,
      rows: [...top.children].map((li) => li.getAttribute('role') + ':' +
        (li.firstElementChild.getAttribute('role') || li.firstElementChild.tagName) + ':' +
        li.firstElementChild.getAttribute('tabindex')),
      hidden: document.body.textContent.includes('Hidden'),
      ids: [...document.querySelectorAll('[id]')].map((e) => e.id),
    };
  });
  assert.equal(shape.haspopup, 'true');
  assert.equal(shape.topRole, 'menu');
  assert.equal(shape.labelledBy, true);
  assert.deepEqual(shape.rows, ['none:menuitem:-1', 'separator:HR:null', 'none:menuitem:-1', 'none:menuitem:-1']);
  assert.equal(shape.hidden, false, "a separator's children are dropped");
  assert.equal(new Set(shape.ids).size, shape.ids.length, 'ids are unique');
});

await check('links and targets', async (page) => {
  await page.goto(`${origin}/site.html`);
  const links = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu a')]
    .map((a) => [a.textContent, a.getAttribute('href'), a.getAttribute('target')]));
  assert.deepEqual(links, [
    ['Home', 'index.html', null],
    ['Tools', 'tools.html', '_blank'],
    ['Archive', 'archive.html', null],
    ['Contact', 'contact.html', 'main'],
  ]);
  const submenus = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu span')]
    .map((s) => [s.textContent, s.getAttribute('role'), s.getAttribute('aria-haspopup')]));
  assert.deepEqual(submenus, [['Products', 'menuitem', 'true'], ['More', 'menuitem', 'true']]);
});

await check('keyboard walk', async (page) => {
  await page.goto(`${origin}/site.html`);
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Menu');
  await page.keyboard.press('Enter');
  assert.equal(await expanded(page, 'Menu'), 'true');
  assert.equal(await focused(page), 'Home', 'Enter opens at the first item');
  const steps = [
    ['ArrowDown', 'Products'],  // the separator is skipped
    ['ArrowDown', 'Contact'],
    ['ArrowDown', 'Home'],      // wraps
    ['ArrowUp', 'Contact'],     // wraps back
    ['Home', 'Home'],
    ['End', 'Contact'],
    ['p', 'Products'],          // first letter
    ['ArrowRight', 'Tools'],    // opens the submenu at its first item
    ['ArrowDown', 'More'],
    ['ArrowRight', 'Archive'],
    ['ArrowDown', 'Archive'],   // a menu of one wraps onto itself
    ['Escape', 'More'],         // closes one level
    ['ArrowLeft', 'Products'],  // so does Left
    ['ArrowLeft', 'Products'],  // but not on the top menu
    ['Enter', 'Tools'],         // Enter opens a submenu too
    ['Escape', 'Products'],
  ];
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), want, `after ${key}`);
  }
  assert.equal(await expanded(page, 'Products'), 'false');
  assert.deepEqual(await visibleItems(page), ['Home', 'Products', 'Contact']);
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'Menu', 'Escape on the top menu returns to the button');
  assert.equal(await expanded(page, 'Menu'), 'false');
  assert.deepEqual(await visibleItems(page), []);

  await page.keyboard.press('ArrowUp');
  assert.equal(await focused(page), 'Contact', 'Up opens at the last item');
  await page.keyboard.press('Escape');
  await page.keyboard.press(' ');
  assert.equal(await focused(page), 'Home', 'Space opens at the first item');
  await page.keyboard.press('Escape');
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(page), 'Home', 'Down opens at the first item');
});

await check('Tab closes every menu and leaves', async (page) => {
  await page.goto(`${origin}/site.html`);
  await page.focus('.quorvane-menu-button');
  for (const key of ['Enter', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'ArrowRight'])
    await page.keyboard.press(key);
  assert.equal(await focused(page), 'Archive');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'a link after the menu');
  assert.deepEqual(await visibleItems(page), []);
  assert.equal(await expanded(page, 'Menu'), 'false');
  assert.equal(await expanded(page, 'Products'), 'false');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'Menu');
});

await check('mouse: open, submenu, click outside', async (page) => {
  await page.goto(`${origin}/site.html`);
  await page.click('.quorvane-menu-button');
  assert.equal(await focused(page), 'Home');
  await page.click('text=Products');
  assert.deepEqual(await visibleItems(page), ['Home', 'Products', 'Tools', 'More', 'Contact']);
  await page.click('text=More');
  assert.ok((await visibleItems(page)).includes('Archive'));
  await page.screenshot({ path: path.join(outDir, 'html-menu-open.png') });
  await page.click('h1');
  assert.deepEqual(await visibleItems(page), [], 'a click outside closes');
  assert.equal(await expanded(page, 'Menu'), 'false');
  await page.click('.quorvane-menu-button');
  await page.click('.quorvane-menu-button');
  assert.deepEqual(await visibleItems(page), [], 'the button closes again');
});

await check('following links', async (page, context) => {
  await page.goto(`${origin}/site.html`);
  await page.focus('.quorvane-menu-button');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  const [popup] = await Promise.all([context.waitForEvent('page'), page.keyboard.press('Enter')]);
  await popup.waitForLoadState();
  assert.equal(popup.url(), `${origin}/tools.html`, 'a _blank target opens a new window');
  assert.deepEqual(await visibleItems(page), [], 'choosing an item closes the menu');
  assert.equal(await focused(page), 'Menu');
  await page.keyboard.press('Enter');
  await Promise.all([page.waitForURL(`${origin}/index.html`), page.keyboard.press(' ')]);
});

await check('axe-core: closed, open and nested', async (page) => {
  await page.goto(`${origin}/site.html`);
  await axe(page, 'closed');
  await page.focus('.quorvane-menu-button');
  for (const key of ['Enter', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'ArrowRight'])
    await page.keyboard.press(key);
  await axe(page, 'open to the third level');
});

await check('small screen', async (page) => {
  await page.goto(`${origin}/site.html`);
  await page.focus('.quorvane-menu-button');
  for (const key of ['Enter', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'ArrowRight'])
    await page.keyboard.press(key);
  const fit = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu ul')].map((ul) => {
    const r = ul.getBoundingClientRect();
    return [r.left >= 0 && r.right <= document.documentElement.clientWidth, getComputedStyle(ul).position];
  }));
  assert.deepEqual(fit, [[true, 'absolute'], [true, 'static'], [true, 'static']]);
  const fonts = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu [role=menuitem], .quorvane-menu button')]
    .map((e) => getComputedStyle(e).fontFamily));
  assert.ok(fonts.every((f) => f === 'serif'), `the page's font, not ${fonts}`);
  await axe(page, 'small screen');
}, { viewport: { width: 320, height: 640 } });

await check('without script: a nested list of links', async (page) => {
  await page.goto(`${origin}/site.html`);
  assert.equal(await page.isVisible('.quorvane-menu-button'), false);
  for (const name of ['Home', 'Tools', 'Archive', 'Contact'])
    assert.equal(await page.isVisible(`a:text-is("${name}")`), true, name);
  assert.equal(await page.getAttribute('a:text-is("Tools")', 'target'), '_blank');
  assert.equal(await page.locator('[role]').count(), 0, 'no menu roles without the behaviour behind them');
}, { javaScriptEnabled: false });

await check('two menus on one page keep apart', async (page) => {
  await page.goto(`${origin}/two.html`);
  const [first, second] = await page.locator('.quorvane-menu-button').all();
  await second.click();
  assert.equal(await focused(page), 'Home');
  const open = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu-button')]
    .map((b) => b.getAttribute('aria-expanded')));
  assert.deepEqual(open, ['false', 'true']);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focused(page), 'Tools');
  await first.click();
  assert.deepEqual(await visibleItems(page), ['Home', 'Products', 'Contact'], 'opening one closes the other');
  const ids = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
  assert.equal(new Set(ids).size, ids.length, 'ids are unique');
  await axe(page, 'two menus');
});

await check('deep menus', async (page) => {
  await page.goto(`${origin}/deep100.html`);
  await page.focus('.quorvane-menu-button');
  await page.keyboard.press('Enter');
  for (let i = 1; i < 100; i++)
    await page.keyboard.press('ArrowRight');
  assert.equal(await focused(page), 'Level 100');
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'Level 99');

  // Past the parser's nesting limit the menu stays a plain list of every item.
  await page.goto(`${origin}/deep1000.html`);
  const plain = await page.evaluate(() => [document.querySelector('.quorvane-menu-button').hidden,
    document.querySelectorAll('[role]').length, document.querySelectorAll('.quorvane-menu li').length]);
  assert.deepEqual(plain, [true, 0, 1000]);
});

await check('hostile item texts stay text', async (page) => {
  await page.goto(`${origin}/hostile.html`);
  await page.focus('.quorvane-menu-button');
  await page.keyboard.press('Enter');
  const texts = await page.evaluate(() => [...document.querySelectorAll('.quorvane-menu [role=menuitem]')]
    .map((e) => [e.textContent, e.getAttribute('href'), e.getAttribute('target'), e.getAttribute('aria-disabled')]));
  assert.deepEqual(texts, [
    ['<img src=x onerror="window.pwned=1">', 'a.html', null, null],
    ['Run', null, null, 'true'],
    ['Run too', null, null, 'true'],
    ['Data', null, null, 'true'],
    ['</script><script>window.pwned=5</script>', 'b.html', null, null],
    ['Quote', 'c.html" onmouseover="window.pwned=6', '_blank" x="', null],
    ['Caf\u00e9 \u20ac 5', 'd.html?a=1&b=2', null, null],
    ['</span></li></ul><script>window.pwned=7</script>', null, null, null],
    ['Inner', 'inner.html', null, null],
  ]);
  for (const name of ['Run', 'Run too', 'Data']) {
    await page.click(`[role=menuitem]:text-is("${name}")`, { force: true });
    assert.equal(page.url(), `${origin}/hostile.html`, `${name} goes nowhere`);
  }
  await page.hover('text=Quote');
  assert.equal(await page.evaluate(() => window.pwned), undefined, 'no item text ran as script');
  assert.equal(await page.locator('img, script:not(.quorvane-menu script)').count(), 0, 'no markup injected');
  await axe(page, 'hostile');
});

await browser.close();
server.close();
if (failures) {
  console.log(`${failures} browser check(s) failed`);
  process.exit(1);
}
console.log(`all browser checks passed; screenshot in ${path.join(outDir, 'html-menu-open.png')}`);

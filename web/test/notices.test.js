// The licences travel with the build: pc89's, and the GPL-2 of the console
// font that pc89.wasm carries; the menu and each program's help link them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { inEachBrowser, dist } from './harness.js';

const NOTICES = [['LICENSE.txt', 'Permission is hereby granted'], ['FONT-NOTICE.txt', 'console-data'],
  ['GPL-2.txt', 'GNU GENERAL PUBLIC LICENSE']];

test('web/dist carries the licences', () => {
  for (const [file, says] of NOTICES) {
    assert.ok(existsSync(dist + file), `${file} is missing from web/dist`);
    assert.match(readFileSync(dist + file, 'utf8'), new RegExp(says), file);
  }
});

inEachBrowser((engine, open) => {
  test('the menu and a program\'s help link every licence', async () => {
    for (const [query, where] of [['', '#menu'], ['?program=fly', '#help']]) {
      const tab = await open(query);
      await tab.waitFor((sel) => document.querySelectorAll(sel + ' a[href$=".txt"]').length >= 3, where);
      const links = await tab.evaluate((sel) =>
        [...document.querySelectorAll(sel + ' a[href$=".txt"]')].map((a) => a.getAttribute('href')), where);
      assert.deepEqual(links, NOTICES.map(([file]) => file), where);
      await tab.close();
    }
  });
});

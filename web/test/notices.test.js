// The licences travel with the build: pc89's, and the GPL-2 of the console
// font that pc89.wasm carries, each linked from the page's help.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dist } from './harness.js';

test('web/dist carries the licences, and the help links each', () => {
  const html = readFileSync(dist + 'index.html', 'utf8');
  const help = html.slice(html.indexOf('<template id="help-page">'));
  for (const [file, says] of [['LICENSE.txt', 'Permission is hereby granted'],
    ['FONT-NOTICE.txt', 'console-data'], ['GPL-2.txt', 'GNU GENERAL PUBLIC LICENSE']]) {
    assert.ok(existsSync(dist + file), `${file} is missing from web/dist`);
    assert.match(readFileSync(dist + file, 'utf8'), new RegExp(says), file);
    assert.match(help.slice(0, help.indexOf('</template>')), new RegExp(`href="${file.replace('.', '\\.')}"`), file);
  }
});

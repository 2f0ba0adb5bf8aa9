// Stamps a build of the page in DIR: the build's name (a hash of all its
// files) wherever a file says @VERSION@, the hash of file X wherever one says
// @SRI:X@, and the list of files with their hashes into the service worker
// (@FILES@). The browser then refuses any file of another build, and the
// offline copy holds exactly this one. Prints what the build weighs gzipped.
// Usage: node web/stamp.js DIR
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node web/stamp.js DIR');
  process.exit(2);
}
const TEXT = /\.(html|js|css|webmanifest)$/;
const WORKER = 'sw.js';
const names = readdirSync(dir).filter((n) => !n.startsWith('.')).sort();
const files = new Map(names.map((n) => [n, readFileSync(join(dir, n))]));

const hash = createHash('sha256');
for (const [name, body] of files) hash.update(name + '\0').update(body);
const version = hash.digest('hex').slice(0, 12);

const sri = (body) => 'sha384-' + createHash('sha384').update(body).digest('base64');
const text = (name) => files.get(name).toString('utf8');

// The files the page asks for with the build in the address.
const versioned = new Set();
for (const name of names.filter((n) => TEXT.test(n)))
  for (const m of text(name).matchAll(/([\w.-]+)\?v=@VERSION@/g)) versioned.add(m[1]);

for (const name of names.filter((n) => TEXT.test(n)))
  files.set(name, Buffer.from(text(name).replaceAll('@VERSION@', version)));

// Each file's hash goes into the files that load it, so those are stamped
// after it; a loop of files naming each other cannot be stamped.
const pending = new Set(names.filter((n) => TEXT.test(n) && n !== WORKER));
while (pending.size) {
  const ready = [...pending].filter((n) =>
    [...text(n).matchAll(/@SRI:([\w.-]+)@/g)].every(([, x]) => !pending.has(x) || x === n));
  if (!ready.length) throw new Error('files name each other\'s hashes: ' + [...pending].join(', '));
  for (const name of ready) {
    const body = text(name).replace(/@SRI:([\w.-]+)@/g, (_, x) => {
      if (!files.has(x) || x === name) throw new Error(`${name} asks for the hash of ${x}`);
      return sri(files.get(x));
    });
    files.set(name, Buffer.from(body));
    pending.delete(name);
  }
}

if (files.has(WORKER)) {
  const list = names.filter((n) => n !== WORKER)
    .map((n) => [versioned.has(n) ? `${n}?v=${version}` : n, sri(files.get(n))]);
  const json = '[\n' + list.map((entry) => '  ' + JSON.stringify(entry)).join(',\n') + '\n]';
  files.set(WORKER, Buffer.from(text(WORKER).replace('@FILES@', json)));
}

let total = 0;
for (const [name, body] of files) {
  writeFileSync(join(dir, name), body);
  total += gzipSync(body, { level: 9 }).length;
}
console.log(`web: build ${version}, ${files.size} files, ${(total / 1024).toFixed(1)} KB gzipped`);

// How an <img> in headless Chromium plays each GIF given: the times (ms from
// the page's load) at which what it shows changed, from screenshots taken
// one after the other, and with --shots DIR each picture it showed as
// DIR/NAME-NNN.png (the image ten times enlarged, pixel for pixel, over a
// magenta page, so that its transparent pixels show magenta).
//
//   node playback.mjs [--ms SPAN] [--shots DIR] FILE...
//
// A screenshot takes some tens of milliseconds, so the times are coarse: they
// tell 100 ms from 0, count the frames of a few passes and show when a loop
// stops, which is what the ImageDecoder's durations and repetitionCount are
// checked against. SPAN: how long each file is watched, 2500 ms by default.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { launchChromium } from './chromium.mjs';

const kScale = 10;

function parse(argv) {
  const options = { ms: 2500, shots: null, files: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--ms') options.ms = Number(argv[++i]);
    else if (argv[i] === '--shots') options.shots = argv[++i];
    else options.files.push(argv[i]);
  }
  if (options.files.length === 0 || !(options.ms > 0)) {
    console.error('usage: node playback.mjs [--ms SPAN] [--shots DIR] FILE...');
    process.exit(2);
  }
  return options;
}

async function main() {
  const options = parse(process.argv.slice(2));
  let current = null;
  const server = http.createServer((req, res) => {
    if (req.url === '/gif' && current) {
      res.writeHead(200, { 'Content-Type': 'image/gif', 'Cache-Control': 'no-store' });
      res.end(fs.readFileSync(current));
    } else if (req.url === '/') {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><body style="margin:0;background:#f0f"><img id=gif src="/gif" ' +
        'style="display:block;image-rendering:pixelated"></body>');
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { browser, close } = await launchChromium();
  if (options.shots) fs.mkdirSync(options.shots, { recursive: true });
  try {
    for (const file of options.files) {
      current = file;
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      const start = Date.now();
      const size = await page.evaluate(async (scale) => {
        const img = document.getElementById('gif');
        await img.decode().catch(() => {});
        img.style.width = `${img.naturalWidth * scale}px`;
        img.style.height = `${img.naturalHeight * scale}px`;
        return { width: img.naturalWidth, height: img.naturalHeight };
      }, kScale);
      const name = path.basename(file).replace(/\.gif$/i, '');
      const changes = [];
      if (size.width > 0 && size.height > 0) {
        await page.setViewport({ width: size.width * kScale, height: size.height * kScale });
        const clip = { x: 0, y: 0, width: size.width * kScale, height: size.height * kScale };
        let last = null;
        while (Date.now() - start < options.ms) {
          const shot = await page.screenshot({ clip });
          if (last && shot.equals(last)) continue;
          if (options.shots) {
            const at = String(changes.length).padStart(3, '0');
            fs.writeFileSync(path.join(options.shots, `${name}-${at}.png`), shot);
          }
          changes.push(Date.now() - start);
          last = shot;
        }
      }
      console.log(`${name}: ${size.width} x ${size.height}, ${changes.length} pictures, at ${changes.join(' ')} ms`);
      await page.close();
    }
  } finally {
    await close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

// Decodes GIFs in headless Chromium and writes each frame as Chromium
// composites it, for a frame-for-frame comparison with ShowGif
// (scripts/chromium_compare.sh runs it, then chromium_compare).
//
//   node frames.mjs OUT_DIR --list LIST     LIST: one "KEY<TAB>PATH" a line
//   node frames.mjs OUT_DIR FILE...         KEY: the file's name less .gif
//
// For each file, OUT_DIR/KEY/ gets frame-NNN.rgba (the whole canvas, 8-bit
// R, G, B, A a pixel, top row first; alpha 0 where the canvas is transparent)
// and frames.json: the <img>'s natural size, the track's frame and
// repetition counts, each frame's size and duration (µs and ms), and what
// failed. The frames come from WebCodecs' ImageDecoder (image/gif, complete
// frames only), which composites them as an <img> shows them.
//
// Chromium: CHROMIUM (a path) or `chromium` on PATH (Debian's package,
// chromium.mjs); puppeteer-core from this folder (`npm ci`). The page and
// the files are served from 127.0.0.1, and the frames come back to that
// server, so that nothing large goes through the DevTools protocol.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { launchChromium } from './chromium.mjs';

// A canvas past this many pixels is reported, not written (a 4 GB frame
// would take the page down and tell nothing more).
const kMaxCanvasPixels = 16 * 1024 * 1024;
// Per file: a decoder that never settles is a finding, not a hang.
const kFileTimeoutMs = 60000;

function usage() {
  console.error('usage: node frames.mjs OUT_DIR --list LIST | node frames.mjs OUT_DIR FILE...');
  process.exit(2);
}

function readJobs(args) {
  if (args[0] === '--list') {
    if (args.length !== 2) usage();
    return fs.readFileSync(args[1], 'utf8').split('\n').filter((l) => l.trim() !== '').map((line) => {
      const tab = line.indexOf('\t');
      if (tab <= 0) throw new Error(`${args[1]}: not KEY<TAB>PATH: ${line}`);
      return { key: line.slice(0, tab), file: line.slice(tab + 1) };
    });
  }
  if (args.length === 0) usage();
  return args.map((file) => ({ key: path.basename(file).replace(/\.gif$/i, ''), file }));
}

// The page's half: runs in Chromium, posts each frame's pixels back.
async function decodeInPage(gifUrl, frameUrl, maxPixels) {
  const out = { frames: [] };
  const img = new Image();
  img.src = gifUrl;
  try {
    await img.decode();
  } catch (e) {
    out.img_error = String(e);
  }
  out.natural_width = img.naturalWidth;
  out.natural_height = img.naturalHeight;
  // What the <img> draws right after its load: its first frame, as a page
  // shows it (a frame the data break off in included).
  if (!out.img_error && img.naturalWidth * img.naturalHeight <= maxPixels && img.naturalWidth > 0) {
    const canvas = new OffscreenCanvas(img.naturalWidth, img.naturalHeight);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(img, 0, 0);
    const pixels = context.getImageData(0, 0, img.naturalWidth, img.naturalHeight).data;
    const posted = await fetch(`${frameUrl}/img-000.rgba`, { method: 'POST', body: pixels });
    if (!posted.ok) throw new Error(`posting img-000.rgba: ${posted.status}`);
    out.img_file = 'img-000.rgba';
  }

  const bytes = await (await fetch(gifUrl)).arrayBuffer();
  let decoder;
  try {
    decoder = new ImageDecoder({ data: bytes, type: 'image/gif', premultiplyAlpha: 'none' });
    await decoder.tracks.ready;
  } catch (e) {
    out.error = `ImageDecoder: ${e}`;
    return out;
  }
  try {
    await decoder.completed;
  } catch (e) {
    out.completed_error = String(e);
  }
  const track = decoder.tracks.selectedTrack;
  out.frame_count = track.frameCount;
  // JSON has no Infinity: "forever".
  out.repetition_count = track.repetitionCount === Infinity ? 'forever' : track.repetitionCount;
  for (let i = 0; i < track.frameCount; ++i) {
    let result;
    try {
      result = await decoder.decode({ frameIndex: i, completeFramesOnly: true });
    } catch (e) {
      out.frame_error = { frame: i, message: String(e) };
      // A frame the data break off in: what Chromium has of it, as a page
      // shows it while it loads. The error closed the decoder; a stream
      // that never ends keeps the new one waiting for more, not failing.
      try {
        const stream = new ReadableStream({ start(c) { c.enqueue(new Uint8Array(bytes)); } });
        decoder = new ImageDecoder({ data: stream, type: 'image/gif', premultiplyAlpha: 'none' });
        await decoder.tracks.ready;
        result = await decoder.decode({ frameIndex: i, completeFramesOnly: false });
      } catch (e2) {
        out.frame_error.partial_message = String(e2);
        break;
      }
    }
    const frame = result.image;
    const width = frame.displayWidth, height = frame.displayHeight;
    const record = {
      file: null, width, height, duration_us: frame.duration, duration_ms: frame.duration / 1000,
      complete: result.complete, format: frame.format,
    };
    if (out.frame_error?.frame === i) record.partial = true;
    if (width * height > maxPixels) {
      record.skipped = `canvas of ${width} x ${height} past ${maxPixels} pixels`;
    } else {
      let rgba = new Uint8Array(width * height * 4);
      try {
        await frame.copyTo(rgba, { format: 'RGBA', colorSpace: 'srgb' });
      } catch {
        // A build without copyTo's conversion: through a canvas instead.
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext('2d', { willReadFrequently: true });
        context.drawImage(frame, 0, 0);
        rgba = new Uint8Array(context.getImageData(0, 0, width, height).data.buffer);
      }
      const name = `frame-${String(i).padStart(3, '0')}.rgba`;
      const posted = await fetch(`${frameUrl}/${name}`, { method: 'POST', body: rgba });
      if (!posted.ok) throw new Error(`posting ${name}: ${posted.status}`);
      record.file = name;
    }
    frame.close();
    out.frames.push(record);
    if (record.partial) break;
  }
  decoder.close();
  return out;
}

function serve(jobs, outDir) {
  const server = http.createServer((req, res) => {
    const parts = req.url.split('/').filter(Boolean);
    const job = jobs[Number(parts[1])];
    if (req.method === 'GET' && parts.length === 0) {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><title>frames</title>');
    } else if (req.method === 'GET' && parts[0] === 'gif' && job) {
      res.writeHead(200, { 'Content-Type': 'image/gif', 'Cache-Control': 'no-store' });
      res.end(fs.readFileSync(job.file));
    } else if (req.method === 'POST' && parts[0] === 'frame' && job && /^(frame|img)-\d+\.rgba$/.test(parts[2] ?? '')) {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        fs.writeFileSync(path.join(outDir, job.key, parts[2]), Buffer.concat(chunks));
        res.writeHead(204);
        res.end();
      });
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function main() {
  const [outDir, ...rest] = process.argv.slice(2);
  if (!outDir) usage();
  const jobs = readJobs(rest);
  const server = await serve(jobs, outDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const { browser, close } = await launchChromium();
  let failures = 0;
  try {
    const version = await browser.version();
    let page = await browser.newPage();
    await page.goto(`${base}/`);
    for (const [i, job] of jobs.entries()) {
      const dir = path.join(outDir, job.key);
      fs.rmSync(dir, { recursive: true, force: true });
      fs.mkdirSync(dir, { recursive: true });
      let result;
      try {
        result = await withTimeout(
          page.evaluate(decodeInPage, `${base}/gif/${i}`, `${base}/frame/${i}`, kMaxCanvasPixels),
          kFileTimeoutMs, job.file);
      } catch (e) {
        // A page that hung or crashed: the next file gets a fresh one.
        result = { error: String(e.message ?? e), frames: [] };
        await page.close().catch(() => {});
        page = await browser.newPage();
        await page.goto(`${base}/`);
      }
      if (result.error) ++failures;
      fs.writeFileSync(path.join(dir, 'frames.json'),
        JSON.stringify({ file: job.file, chromium: version, ...result }, null, 2) + '\n');
      console.log(`${job.key}: ${result.frames.length} frames${result.error ? ` (${result.error})` : ''}`);
    }
  } finally {
    await close();
    server.close();
  }
  console.log(`${jobs.length} files, ${failures} that Chromium could not decode`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

// scripts/make_three_layer_psd.js [out.psd]: a 4000x3000 PSD of three layers for the launch
// benchmark (scripts/app_bench.sh, QV_BIG_PSD=<out.psd>): a white background, a painted layer of
// soft dabs on transparency over the whole canvas, and a smaller painted layer in multiply, with a
// merged image. The same bytes every time (fixed seed). Needs node and the npm package ag-psd
// (a benchmark tool only): npm install --prefix <scratch> ag-psd, then run with
// NODE_PATH=<scratch>/node_modules.
const fs = require('fs');
const { writePsd } = require('ag-psd');
const W = 4000, H = 3000;
let seed = 4242;
const rnd = () => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff);

function paintLayer(w, h, ndabs, rmax) {
  const d = new Uint8ClampedArray(w * h * 4);
  for (let k = 0; k < ndabs; k++) {
    const cx = rnd() * w, cy = rnd() * h, r = 5 + rnd() * rmax;
    const cr = rnd() * 255, cg = rnd() * 255, cb = rnd() * 255, op = 0.3 + 0.7 * rnd();
    const x0 = Math.max(0, (cx - r) | 0), x1 = Math.min(w - 1, (cx + r) | 0);
    const y0 = Math.max(0, (cy - r) | 0), y1 = Math.min(h - 1, (cy + r) | 0);
    for (let y = y0; y <= y1; y++) {
      for (let x = x0; x <= x1; x++) {
        const dd = Math.hypot(x - cx, y - cy) / r;
        if (dd >= 1) continue;
        const a = op * (1 - dd * dd), i = (y * w + x) * 4, da = d[i + 3] / 255, oa = a + da * (1 - a);
        d[i] = (cr * a + d[i] * da * (1 - a)) / oa;
        d[i + 1] = (cg * a + d[i + 1] * da * (1 - a)) / oa;
        d[i + 2] = (cb * a + d[i + 2] * da * (1 - a)) / oa;
        d[i + 3] = oa * 255;
      }
    }
  }
  return { width: w, height: h, data: d };
}

const background = { width: W, height: H, data: new Uint8ClampedArray(W * H * 4).fill(255) };
const layers = [
  { name: 'Background', imageData: background, left: 0, top: 0 },
  { name: 'paint', imageData: paintLayer(W, H, 900, 120), left: 0, top: 0, opacity: 0.9 },
  { name: 'shade', imageData: paintLayer(2400, 1800, 300, 120), left: 800, top: 600, blendMode: 'multiply', opacity: 0.7 },
];

// A plain normal-mode merge, so that the file carries a plausible merged image.
const merged = new Uint8ClampedArray(W * H * 4).fill(255);
for (const L of layers.slice(1)) {
  const img = L.imageData, op = L.opacity;
  for (let y = 0; y < img.height; y++) {
    for (let x = 0; x < img.width; x++) {
      const s = (y * img.width + x) * 4, t = ((y + L.top) * W + x + L.left) * 4, a = (img.data[s + 3] / 255) * op;
      for (let c = 0; c < 3; c++) merged[t + c] = img.data[s + c] * a + merged[t + c] * (1 - a);
    }
  }
}

const psd = { width: W, height: H, imageData: { width: W, height: H, data: merged }, children: layers };
const buf = writePsd(psd, { generateThumbnail: false });
fs.writeFileSync(process.argv[2] || 'three-layer.psd', Buffer.from(buf));
console.log(`wrote ${(buf.byteLength / 1e6).toFixed(1)} MB`);

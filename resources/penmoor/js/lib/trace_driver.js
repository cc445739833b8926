// Driver of the script tracer: turns the host's base64 RGBA pixels back into image data, maps
// the host's trace spec onto the tracer's options and answers the SVG text.
var FNWA_TRACE = (function () {
  'use strict';

  var ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var LOOKUP = new Int16Array(256);
  for (var i = 0; i < 256; i++) LOOKUP[i] = -1;
  for (var j = 0; j < ALPHABET.length; j++) LOOKUP[ALPHABET.charCodeAt(j)] = j;

  // Standard base64 to bytes; characters outside the alphabet are skipped, "=" ends the text.
  function decodeBase64(text, length) {
    var out = new Uint8ClampedArray(length);
    var acc = 0, bits = 0, n = 0;
    for (var k = 0; k < text.length && n < length; k++) {
      var c = text.charCodeAt(k);
      if (c === 61) break;
      var v = c < 256 ? LOOKUP[c] : -1;
      if (v < 0) continue;
      acc = ((acc << 6) | v) & 0xffffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out[n++] = (acc >> bits) & 0xff;
      }
    }
    return out;
  }

  function clampInt(v, lo, hi, fallback) {
    v = Math.round(Number(v));
    if (!isFinite(v)) return fallback;
    return Math.min(hi, Math.max(lo, v));
  }

  function number(v, fallback) {
    v = Number(v);
    return isFinite(v) && v >= 0 ? v : fallback;
  }

  // Grey levels and black and white are traced over pixels reduced to grey (or to two values),
  // with a grey palette the tracer makes itself when sampling is off.
  function reduce(data, mode) {
    for (var p = 0; p < data.length; p += 4) {
      var y = 0.2126 * data[p] + 0.7152 * data[p + 1] + 0.0722 * data[p + 2];
      if (mode === 'bw') y = y < 128 ? 0 : 255;
      data[p] = data[p + 1] = data[p + 2] = y;
    }
  }

  function run(tracer, width, height, b64, spec) {
    width = Math.floor(width);
    height = Math.floor(height);
    var data = decodeBase64(String(b64), width * height * 4);
    spec = spec || {};
    var mode = spec.mode === 'gray' || spec.mode === 'bw' ? spec.mode : 'color';
    var colors = clampInt(spec.colors, 2, 256, 16);
    var options = {
      ltres: number(spec.ltres, 1),
      qtres: number(spec.qtres, 1),
      pathomit: clampInt(spec.pathomit, 0, 1e9, 8),
      blurradius: clampInt(spec.blur, 0, 5, 0),
      blurdelta: 20,
      numberofcolors: colors,
      colorsampling: 2,
      viewbox: true,
      desc: false,
      strokewidth: 0,
      linefilter: false,
      rightangleenhance: true
    };
    if (mode !== 'color') {
      reduce(data, mode);
      options.colorsampling = 0;
      options.colorquantcycles = 1;
      options.numberofcolors = mode === 'bw' ? 2 : Math.min(colors, 7);
    }
    return tracer.imagedataToSVG({ width: width, height: height, data: data }, options);
  }

  return { run: run };
})();

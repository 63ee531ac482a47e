// Starts compiling the core as soon as its bytes are in the document (after
// the sheet's markup, so that a slow link shows the sheet first), while the
// browser still reads the larger script that follows (the core's loader and
// the page); the compiling goes on in the browser's own threads. The WebAssembly is in the page
// itself, deflated and as base64 in an element no browser runs, so nothing is
// fetched. A browser that cannot inflate or compile it gets a rejected
// promise, never an exception: the page then says so in place of the sheet.
'use strict';

// The bytes of base64 text (the page's script uses it too).
function Base64Bytes(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

window.orrinwickCompiled = (async () => {
  const packed = Base64Bytes(document.getElementById('core-wasm').textContent);
  const wasm = new Response(packed).body.pipeThrough(new DecompressionStream('deflate'));
  // Compiled as it is inflated.
  return WebAssembly.compileStreaming(
      new Response(wasm, {headers: {'Content-Type': 'application/wasm'}}));
})();
// The page's script, at the end of the body, shows a failure; until it runs,
// a failure is not reported as unhandled.
window.orrinwickCompiled.catch(() => {});

// Starts compiling the core as soon as its bytes are in the document, while
// the browser still reads the larger script that follows (the core's loader
// and the page). The WebAssembly is in the page itself, deflated and as
// base64 in an element no browser runs, so nothing is fetched. A browser
// that cannot inflate or compile it gets a rejected promise, never an
// exception: the page then says so in place of the sheet.
'use strict';
window.orrinwickCompiled = (async () => {
  const base64 = document.getElementById('core-wasm').textContent;
  let packed;
  if (Uint8Array.fromBase64) {
    packed = Uint8Array.fromBase64(base64);
  } else {
    const text = atob(base64);
    packed = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
  }
  const wasm = new Response(packed).body.pipeThrough(new DecompressionStream('deflate'));
  // Compiled as it is inflated.
  return WebAssembly.compileStreaming(
      new Response(wasm, {headers: {'Content-Type': 'application/wasm'}}));
})();

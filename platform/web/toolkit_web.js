// The page side of the web backend (an Emscripten JavaScript library, linked
// with --js-library): the windows and controls as elements, the event queue
// that the program's pump drains, the canvas puts, the modal message box and
// the waits that hand the browser control (Asyncify).
//
// The numbers of the control kinds and of the events are the ones the C++
// side names in toolkit_web.cpp (enum Kind, enum Event); they must match.

mergeInto(LibraryManager.library, {
  fire_web_setup: function () {
    Module.fire = {
      kind: { button: 0, label: 1, picture: 2, window: 3 },
      event: { none: 0, click: 1, close: 2 },
      tag: ["button", "span", "canvas"],  // by kind
      defaultZoom: 3,
      labelMargin: 4,  // what a label keeps free to its right, in window pixels
      nodes: {},
      events: [],
      wake: null,
    };
    Module.fire.push = function (handle, event) {
      Module.fire.events.push([handle, event]);
      if (Module.fire.wake) {
        const wake = Module.fire.wake;
        Module.fire.wake = null;
        wake();
      }
    };
  },

  fire_web_depth: function () {
    const asked = new URLSearchParams(location.search).get("depth");
    return asked ? parseInt(asked, 10) || 0 : screen.colorDepth;
  },

  fire_web_decimal: function () {
    const part = new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === "decimal");
    return part ? part.value.codePointAt(0) : 46;
  },

  fire_web_now: function () {
    return performance.now();
  },

  fire_web_window: function (handle, caption, width, height, border) {
    const fire = Module.fire;
    const asked = parseInt(new URLSearchParams(location.search).get("zoom") || String(fire.defaultZoom), 10);
    const zoom = Math.max(1, asked || fire.defaultZoom);
    const box = document.createElement("div");
    box.className = "fire-window";
    box.hidden = true;
    box.style.transform = "scale(" + zoom + ")";
    box.dataset.zoom = zoom;
    if (border) {
      const bar = document.createElement("div");
      bar.className = "fire-caption";
      const title = document.createElement("span");
      title.textContent = UTF8ToString(caption);
      const close = document.createElement("button");
      close.className = "fire-close";
      close.title = "Close";
      close.textContent = "\u00d7";
      close.onclick = () => fire.push(handle, fire.event.close);
      bar.append(title, close);
      box.append(bar);
    }
    const client = document.createElement("div");
    client.className = "fire-client";
    client.style.width = width + "px";
    client.style.height = height + "px";
    box.append(client);
    box.fireClient = client;
    document.getElementById("fire-desktop").append(box);
    fire.nodes[handle] = box;
  },

  fire_web_control: function (handle, window, kind, name, x, y, w, h, imageWidth, imageHeight, caption) {
    const fire = Module.fire;
    const tag = fire.tag[kind];
    const node = document.createElement(tag);
    node.className = "fire-" + tag;
    node.dataset.name = UTF8ToString(name);
    node.style.left = x + "px";
    node.style.top = y + "px";
    if (kind === fire.kind.button) {
      node.style.width = w + "px";
      node.style.height = h + "px";
      node.textContent = UTF8ToString(caption);
      node.onclick = () => fire.push(handle, fire.event.click);
    } else if (kind === fire.kind.label) {
      node.style.height = h + "px";
      node.textContent = UTF8ToString(caption);
    } else {
      node.width = imageWidth;
      node.height = imageHeight;
      node.style.width = w + "px";
      node.style.height = h + "px";
      node.getContext("2d").fillRect(0, 0, imageWidth, imageHeight);
    }
    fire.nodes[window].fireClient.append(node);
    fire.nodes[handle] = node;
  },

  fire_web_caption: function (handle, caption) {
    const node = Module.fire.nodes[handle];
    node.textContent = UTF8ToString(caption);
    if (node.tagName === "SPAN") {
      // A label takes the size of its text; a long one widens its window.
      const client = node.parentNode;
      const needed = node.offsetLeft + node.offsetWidth + Module.fire.labelMargin;
      if (needed > client.offsetWidth) client.style.width = needed + "px";
    }
  },

  fire_web_show: function (handle, shown) {
    const box = Module.fire.nodes[handle];
    box.hidden = !shown;
    // The control names are the element ids of the window on the screen.
    for (const node of box.querySelectorAll("[data-name]")) node.id = shown ? node.dataset.name : "";
    if (shown) {
      const button = box.querySelector("button.fire-button");
      if (button) button.focus();
    }
  },

  fire_web_put: function (handle, rgba, width, height) {
    // The image is a view on the program's memory, made once (the memory never
    // grows): each frame's put reads the pixels as they are now.
    const canvas = Module.fire.nodes[handle];
    if (canvas.fireFrom !== rgba) {
      canvas.fireImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      canvas.fireContext = canvas.getContext("2d");
      canvas.fireFrom = rgba;
    }
    canvas.fireContext.putImageData(canvas.fireImage, 0, 0);
  },

  fire_web_next_event: function (handle) {
    const event = Module.fire.events.shift();
    if (!event) return Module.fire.event.none;
    HEAP32[handle >> 2] = event[0];
    return event[1];
  },

  // The functions below suspend the program (they are Asyncify imports, named
  // in platform/web/CMakeLists.txt) until their promise settles.
  fire_web_yield: function () {
    return Asyncify.handleAsync(async () => {
      // A message to ourselves returns control to the browser without the
      // 4 ms that a chain of zero timeouts is held to.
      await new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    });
  },

  fire_web_wait_event: function () {
    return Asyncify.handleAsync(async () => {
      if (Module.fire.events.length) return;
      await new Promise((resolve) => {
        Module.fire.wake = resolve;
      });
    });
  },

  fire_web_message_box: function (text, title) {
    return Asyncify.handleAsync(async () => {
      const overlay = document.createElement("div");
      overlay.className = "fire-modal";
      const dialog = document.createElement("div");
      dialog.className = "fire-window fire-dialog";
      dialog.setAttribute("role", "dialog");
      dialog.setAttribute("aria-modal", "true");
      const bar = document.createElement("div");
      bar.className = "fire-caption";
      bar.textContent = UTF8ToString(title);
      const body = document.createElement("div");
      body.className = "fire-message";
      const icon = document.createElement("span");
      icon.className = "fire-info";
      icon.textContent = "i";
      const words = document.createElement("p");
      words.id = "Message";
      words.textContent = UTF8ToString(text);
      body.append(icon, words);
      const ok = document.createElement("button");
      ok.id = "OK";
      ok.textContent = "OK";
      dialog.append(bar, body, ok);
      overlay.append(dialog);
      document.body.append(overlay);
      ok.focus();
      await new Promise((resolve) => {
        ok.onclick = resolve;
      });
      overlay.remove();
    });
  },

  fire_web_end: function (status) {
    for (const box of document.querySelectorAll(".fire-window")) box.hidden = true;
    const note = document.getElementById("fire-ended");
    if (note) note.hidden = false;
    document.body.dataset.ended = status;
  },

  fire_web_halt: function () {
    return Asyncify.handleAsync(async () => {
      // The program has ended: its stack stays suspended for good, so that
      // nothing of it runs again and nothing is thrown through the page.
      await new Promise(() => {});
    });
  },
});

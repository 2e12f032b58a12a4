// The page side of the web backend (an Emscripten JavaScript library, linked
// with --js-library): the windows and controls as elements, the event queue
// that the program's pump drains, the canvas puts, the modal message box and
// the waits that hand the browser control (Asyncify).
//
// The numbers of the events are the ones the C++ side names in toolkit_web.cpp
// (enum Event); they must match. Each kind of control has a function of its
// own, as the front calls each only with its kind.
// No ?. or ??: the minifier of Debian 12's emscripten (3.1.6) cannot read them.

mergeInto(LibraryManager.library, {
  fire_web_setup: function () {
    const kUnit = 2;  // CSS pixels to a window's pixel at zoom 1 (--wp in fire.css)
    const fire = {
      event: { none: 0, click: 1, close: 2, sight: 3 },
      // ?zoom=N: CSS pixels to a window pixel, a whole number from 1, no
      // larger than fits the viewport (at a pixel ratio such as 2.625, the
      // nearest below that makes whole screen pixels); anything else is
      // ignored and the page chooses the zoom.
      askedZoom: (() => {
        const text = new URLSearchParams(location.search).get("zoom");
        return text !== null && /^[0-9]{1,4}$/.test(text) && Number(text) >= 1 ? Number(text) : 0;
      })(),
      nodes: {},
      events: [],
      wake: null,
      resume: null,
      channel: new MessageChannel(),
    };
    Module.fire = fire;
    // A length in window pixels as the style's, and back.
    fire.px = (n) => n * kUnit + "px";
    fire.unpx = (v) => Math.round(parseFloat(v) / kUnit) || 0;
    // Ends a wait for events (fire_web_wait_event), if one is under way.
    fire.wakeUp = function () {
      if (fire.wake) {
        const wake = fire.wake;
        fire.wake = null;
        wake();
      }
    };
    fire.push = function (handle, event) {
      fire.events.push([handle, event]);
      fire.wakeUp();
    };
    // A run waits while the page is hidden (a background tab, a minimised
    // browser): the program is told as an event (1 seen, 0 not, in place of
    // a handle), and the page shown again ends its wait.
    document.addEventListener("visibilitychange", () => {
      fire.push(document.visibilityState === "hidden" ? 0 : 1, fire.event.sight);
      // A hidden page draws no frames: a yield waiting for one goes on.
      fire.frameCome();
    });
    // One channel for every yield: a message to ourselves hands the browser
    // control without the 4 ms that a chain of zero timeouts is held to.
    fire.channel.port1.onmessage = () => {
      const resume = fire.resume;
      fire.resume = null;
      if (resume) resume();
    };
    // The browser's frames while a run yields: a requestAnimationFrame chain
    // that goes on while yields come, with the time of its last frame, and
    // the yields waiting for the next (kept when it comes, or when the page
    // is hidden and draws none).
    fire.lastFrame = 0;
    fire.framing = false;
    fire.yielded = false;
    fire.waiting = [];
    fire.frameCome = function () {
      const waiting = fire.waiting;
      fire.waiting = [];
      for (const resume of waiting) resume();
    };
    const tick = () => {
      fire.lastFrame = performance.now();
      fire.frameCome();
      fire.framing = fire.yielded;
      fire.yielded = false;
      if (fire.framing) requestAnimationFrame(tick);
    };
    fire.askFrames = function (now) {
      fire.yielded = true;
      if (fire.framing) return;
      fire.framing = true;
      fire.lastFrame = now;
      requestAnimationFrame(tick);
    };
    // The largest scale at which the window, at its widest, fits the
    // viewport (or the one asked for, if smaller) and each of its pixels is a
    // whole number of the screen's pixels, chosen again when the viewport
    // changes. It is a transform, not a zoom: a zoom's lengths are rounded in
    // layout, and at pixel ratios such as 1.25 or 2.625 that makes some of the
    // fire's pixels a screen pixel wider than others. The window's frame on
    // the page takes the scaled size at its widest from the start (so that
    // the page's centring never moves it as it widens).
    fire.fit = function (box) {
      const frame = box.parentNode;
      box.style.transform = "none";
      const client = box.fireClient;
      const widest = Math.max(box.fireReserved || 0, fire.unpx(client.style.width)) * kUnit;
      const desktop = getComputedStyle(document.getElementById("fire-desktop"));
      const roomWidth = document.documentElement.clientWidth - parseFloat(desktop.paddingLeft) -
        parseFloat(desktop.paddingRight);
      const roomHeight = window.innerHeight - parseFloat(desktop.paddingTop) - parseFloat(desktop.paddingBottom);
      const width = box.offsetWidth - client.offsetWidth + widest;
      const height = box.offsetHeight;
      // CSS pixels to a window pixel: as many as fit, at least one.
      const fits = Math.max(1, kUnit * Math.min(roomWidth / width, roomHeight / height));
      const wanted = fire.askedZoom ? Math.min(fire.askedZoom, fits) : fits;
      const ratio = window.devicePixelRatio || 1;
      const pixels = Math.max(1, Math.floor(wanted * ratio + 1e-9));  // the screen's pixels to a window pixel
      const scale = pixels / ratio / kUnit;
      frame.style.width = width * scale + "px";
      frame.style.height = height * scale + "px";
      // On whole screen pixels: the frame moved from where the page's centring
      // puts it to the nearest multiple of the fewest CSS pixels that make
      // whole screen pixels (4 at 1.25, 8 at 2.625): positions in layout are
      // kept in 64ths of a CSS pixel, so only such a place is exact.
      frame.style.left = frame.style.top = "0";
      const at = frame.getBoundingClientRect();
      let grid = 1;
      while (grid < 64 && Math.abs(grid * ratio - Math.round(grid * ratio)) > 1e-6) ++grid;
      const snap = (v) => Math.round(v / grid) * grid - v + "px";
      frame.style.left = snap(at.left);
      frame.style.top = snap(at.top);
      box.style.transform = `scale(${scale})`;
      box.dataset.zoom = pixels / ratio;
      box.dataset.pixels = pixels;
    };
    // A control's element in its window at its place, known by its handle.
    fire.control = function (handle, window, tag, name, x, y, w, h) {
      const node = document.createElement(tag);
      node.className = "fire-" + tag;
      node.dataset.name = UTF8ToString(name);
      node.style.left = fire.px(x);
      node.style.top = fire.px(y);
      node.style.width = fire.px(w);
      node.style.height = fire.px(h);
      fire.nodes[window].fireClient.append(node);
      fire.nodes[handle] = node;
      return node;
    };
    // One line of a control's font, its ascent and descent, in window pixels.
    fire.lineHeight = function (node) {
      const context = (fire.measuring ??= document.createElement("canvas").getContext("2d"));
      context.font = getComputedStyle(node).font;
      const m = context.measureText("Ag");
      return Math.ceil((m.fontBoundingBoxAscent + m.fontBoundingBoxDescent) / kUnit - 1e-6);
    };
    // The width of a text in a control's font, in window pixels.
    fire.measure = function (node, text) {
      // Laid out unscaled, and shown for the measure if hidden: nothing is
      // painted before the script returns.
      const box = node.closest(".fire-window");
      const transform = box.style.transform;
      const hidden = box.hidden;
      box.style.transform = "none";
      box.hidden = box.parentNode.hidden = false;
      const probe = node.cloneNode(false);
      probe.removeAttribute("id");
      probe.removeAttribute("aria-live");
      probe.setAttribute("aria-hidden", "true");
      probe.style.visibility = "hidden";
      probe.style.width = "auto";
      probe.style.padding = "0";
      probe.style.border = "0";
      probe.textContent = text;
      node.parentNode.append(probe);
      const width = Math.ceil(probe.getBoundingClientRect().width / kUnit - 1e-6);
      probe.remove();
      box.hidden = box.parentNode.hidden = hidden;
      box.style.transform = transform;
      return width;
    };
    const refit = () => {
      for (const box of document.querySelectorAll(".fire-window:not([hidden]):not(.fire-dialog)")) fire.fit(box);
    };
    window.addEventListener("resize", refit);
    // A window moved to a screen of another pixel ratio is fitted again.
    const watchRatio = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
      "change", () => { refit(); watchRatio(); }, { once: true });
    watchRatio();
    // The program has started: its windows replace the page's "Loading…".
    const status = document.getElementById("fire-status");
    if (status) status.textContent = "";
    if (Module.fireStarted) Module.fireStarted();
  },

  fire_web_depth: function () {
    // A depth that a screen can report (1 to 48 bits, a plain whole number);
    // anything else is ignored, and the browser's own depth is used.
    const asked = new URLSearchParams(location.search).get("depth");
    let depth = screen.colorDepth;
    if (asked !== null && /^[0-9]{1,2}$/.test(asked) && Number(asked) >= 1 && Number(asked) <= 48) depth = Number(asked);
    document.documentElement.dataset.depth = depth;
    return depth;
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
    const box = document.createElement("div");
    box.className = "fire-window";
    box.hidden = true;
    box.setAttribute("role", "region");
    box.setAttribute("aria-label", UTF8ToString(caption));
    if (border) {
      const bar = document.createElement("div");
      bar.className = "fire-caption";
      const title = document.createElement("span");
      title.className = "fire-title";
      title.textContent = UTF8ToString(caption);
      // The region is named by its caption already: read once, not again
      // as the bar's text.
      title.setAttribute("aria-hidden", "true");
      // Named "Close" by its tooltip; the cross is only drawn.
      const close = document.createElement("button");
      close.className = "fire-close";
      close.title = "Close";
      const cross = document.createElement("span");
      cross.setAttribute("aria-hidden", "true");
      cross.textContent = "\u00d7";
      close.append(cross);
      close.onclick = () => fire.push(handle, fire.event.close);
      bar.append(title, close);
      box.append(bar);
    }
    const client = document.createElement("div");
    client.className = "fire-client";
    client.style.width = fire.px(width);
    client.style.height = fire.px(height);
    box.append(client);
    box.fireClient = client;
    // The window's place on the page, as large as the window on the screen.
    const frame = document.createElement("div");
    frame.className = "fire-frame";
    frame.hidden = true;
    frame.append(box);
    document.getElementById("fire-desktop").append(frame);
    fire.nodes[handle] = box;
  },

  fire_web_button: function (handle, window, name, x, y, w, h, caption) {
    const fire = Module.fire;
    const node = fire.control(handle, window, "button", name, x, y, w, h);
    node.textContent = UTF8ToString(caption);
    node.onclick = () => fire.push(handle, fire.event.click);
  },

  fire_web_label: function (handle, window, name, x, y, w, h, caption) {
    const fire = Module.fire;
    const node = fire.control(handle, window, "span", name, x, y, w, h);
    node.style.lineHeight = fire.px(h);  // the text centred down its place
    node.textContent = UTF8ToString(caption);
  },

  // The label's element is named by its control name, which is its id while
  // its window is on the screen.
  fire_web_describe: function (control, label) {
    const nodes = Module.fire.nodes;
    nodes[control].setAttribute("aria-describedby", nodes[label].dataset.name);
  },

  fire_web_live: function (label) {
    const node = Module.fire.nodes[label];
    node.setAttribute("aria-live", "polite");
    node.setAttribute("aria-atomic", "true");
  },

  fire_web_picture: function (handle, window, name, x, y, w, h, imageWidth, imageHeight) {
    const fire = Module.fire;
    const node = fire.control(handle, window, "canvas", name, x, y, w, h);
    // A picture is named for its window ("Fire").
    node.setAttribute("role", "img");
    node.setAttribute("aria-label", fire.nodes[window].getAttribute("aria-label"));
    node.width = imageWidth;
    node.height = imageHeight;
    node.getContext("2d").fillRect(0, 0, imageWidth, imageHeight);
  },

  fire_web_caption: function (handle, caption) {
    const node = Module.fire.nodes[handle];
    const text = UTF8ToString(caption);
    if (node.classList.contains("fire-window")) {
      // A window's title: its caption bar and its name for screen readers,
      // and its picture's, which is named for it.
      const title = node.querySelector(".fire-title");
      if (title) title.textContent = text;
      node.setAttribute("aria-label", text);
      for (const canvas of node.querySelectorAll("canvas")) canvas.setAttribute("aria-label", text);
    } else {
      node.textContent = text;
    }
  },

  fire_web_place: function (handle, x, y, w, h) {
    const fire = Module.fire;
    const node = fire.nodes[handle];
    if (node.classList.contains("fire-window")) {
      node.fireClient.style.width = fire.px(w);
      node.fireClient.style.height = fire.px(h);
      if (!node.hidden) fire.fit(node);
      return;
    }
    node.style.left = fire.px(x);
    node.style.top = fire.px(y);
    node.style.width = fire.px(w);
    node.style.height = fire.px(h);
    if (node.tagName === "SPAN") node.style.lineHeight = fire.px(h);
  },

  fire_web_get_place: function (handle, place) {
    const node = Module.fire.nodes[handle];
    const styled = node.classList.contains("fire-window") ? node.fireClient : node;
    const at = Module.fire.unpx;
    const shown = styled === node ? [at(node.style.left), at(node.style.top)] : [0, 0];
    HEAP32.set([shown[0], shown[1], at(styled.style.width), at(styled.style.height)], place >> 2);
  },

  fire_web_measure: function (handle, text) {
    return Module.fire.measure(Module.fire.nodes[handle], UTF8ToString(text));
  },

  fire_web_measure_height: function (handle) {
    return Module.fire.lineHeight(Module.fire.nodes[handle]);
  },

  fire_web_reserve: function (handle, width) {
    const box = Module.fire.nodes[handle];
    box.fireReserved = width;
    if (!box.hidden) Module.fire.fit(box);
  },

  fire_web_show: function (handle, shown) {
    const box = Module.fire.nodes[handle];
    box.hidden = !shown;
    box.parentNode.hidden = !shown;
    // The control names are the element ids of the window on the screen.
    for (const node of box.querySelectorAll("[data-name]")) node.id = shown ? node.dataset.name : "";
    if (shown) {
      Module.fire.fit(box);
      const button = box.querySelector("button.fire-button");
      if (button) button.focus();
    }
  },

  fire_web_seen: function () {
    return document.visibilityState === "hidden" ? 0 : 1;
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
  // A run's yield is a message to ourselves, which some browsers (Firefox)
  // rank above drawing: when no frame has been drawn for kFrameDueMs, the
  // next is waited for, so that the page is drawn at the screen's rate
  // while the program computes between its frames. The message after it
  // lets the browser put the frame on the screen before the program goes on.
  fire_web_yield: function () {
    const kFrameDueMs = 20;
    return Asyncify.handleAsync(async () => {
      const fire = Module.fire;
      const now = performance.now();
      fire.askFrames(now);
      if (now - fire.lastFrame > kFrameDueMs && document.visibilityState !== "hidden")
        await new Promise((resolve) => fire.waiting.push(resolve));
      await new Promise((resolve) => {
        fire.resume = resolve;
        fire.channel.port2.postMessage(0);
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
      dialog.setAttribute("aria-labelledby", "fire-dialog-title");
      dialog.setAttribute("aria-describedby", "Message");
      const bar = document.createElement("div");
      bar.className = "fire-caption";
      bar.id = "fire-dialog-title";
      bar.textContent = UTF8ToString(title);
      const body = document.createElement("div");
      body.className = "fire-message";
      const icon = document.createElement("span");
      icon.className = "fire-info";
      icon.textContent = "i";
      icon.setAttribute("aria-hidden", "true");  // the information icon: the words say it all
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
        // Escape closes the box as OK does, as a system's message box does.
        dialog.addEventListener("keydown", (e) => {
          if (e.key !== "Escape") return;
          e.preventDefault();
          resolve();
        });
      });
      overlay.remove();
    });
  },

  fire_web_end: function (status) {
    for (const box of document.querySelectorAll(".fire-frame, .fire-window")) box.hidden = true;
    // The windows are gone: nothing answers to the controls' names any more.
    for (const node of document.querySelectorAll("[data-name]")) node.id = "";
    // Said, and given the focus that the windows had.
    const note = document.getElementById("fire-status");
    if (note) {
      note.textContent = "The program has ended. Reload the page to start it again.";
      note.focus();
    }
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

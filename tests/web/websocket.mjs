// The client end of a WebSocket (RFC 6455), text messages only: what a
// browser's WebDriver BiDi endpoint on loopback needs, on any node (Debian
// 12's has no WebSocket of its own) and with nothing to install.
import { request } from "node:http";
import { randomBytes } from "node:crypto";

const kText = 0x1, kContinue = 0x0, kClose = 0x8, kPing = 0x9, kPong = 0xa;

export function connect(url) {
  return new Promise((resolve, reject) => {
    const req = request(url, {
      headers: {
        Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
        "Sec-WebSocket-Key": randomBytes(16).toString("base64"),
      },
    });
    req.on("error", reject);
    req.on("response", (res) => reject(new Error(`${url}: no upgrade (status ${res.statusCode})`)));
    req.on("upgrade", (res, socket, head) => resolve(new Socket(socket, head)));
    req.end();
  });
}

class Socket {
  constructor(socket, head) {
    this.socket = socket;
    this.onmessage = () => {};
    this.onclose = () => {};
    let pending = head;
    let parts = [];  // a fragmented message's frames so far
    socket.setNoDelay(true);
    socket.on("data", (chunk) => {
      pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
      for (;;) {
        const frame = readFrame(pending);
        if (!frame) break;
        pending = pending.subarray(frame.end);
        if (frame.opcode === kPing) this.write(kPong, frame.payload);
        else if (frame.opcode === kClose) socket.end();
        else if (frame.opcode === kText || frame.opcode === kContinue) {
          parts.push(frame.payload);
          if (frame.fin) {
            const text = Buffer.concat(parts).toString("utf8");
            parts = [];
            this.onmessage(text);
          }
        }
      }
    });
    socket.on("close", () => this.onclose());
    socket.on("error", () => {});
  }

  send(text) {
    this.write(kText, Buffer.from(text, "utf8"));
  }

  // One frame, masked as a client's must be.
  write(opcode, payload) {
    const length = payload.length;
    const head = length < 126 ? 2 : length < 65536 ? 4 : 10;
    const frame = Buffer.alloc(head + 4 + length);
    frame[0] = 0x80 | opcode;
    if (head === 2) frame[1] = 0x80 | length;
    else if (head === 4) { frame[1] = 0x80 | 126; frame.writeUInt16BE(length, 2); }
    else { frame[1] = 0x80 | 127; frame.writeBigUInt64BE(BigInt(length), 2); }
    const mask = randomBytes(4);
    mask.copy(frame, head);
    for (let i = 0; i < length; ++i) frame[head + 4 + i] = payload[i] ^ mask[i & 3];
    this.socket.write(frame);
  }

  close() {
    this.socket.destroy();
  }
}

// A whole frame at the start of `data` (a server's frames are unmasked), or
// null while it has not all come.
function readFrame(data) {
  if (data.length < 2) return null;
  const fin = (data[0] & 0x80) !== 0;
  const opcode = data[0] & 0x0f;
  let length = data[1] & 0x7f;
  let at = 2;
  if (length === 126) {
    if (data.length < 4) return null;
    length = data.readUInt16BE(2);
    at = 4;
  } else if (length === 127) {
    if (data.length < 10) return null;
    length = Number(data.readBigUInt64BE(2));
    at = 10;
  }
  if (data[1] & 0x80) at += 4;  // a server sends no mask; skipped if one comes
  if (data.length < at + length) return null;
  return { fin, opcode, payload: data.subarray(at, at + length), end: at + length };
}

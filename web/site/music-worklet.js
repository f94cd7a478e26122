// The intro's music on the audio thread. The page posts buffers of the
// program's mixer (Int8Array, 22050 Hz, signed 8-bit, mono, in the context's
// own rate); they play in order, each sample v as v / 128, the float the
// 8-bit value stands for. Whenever a buffer has been taken whole, the
// processor posts how far it has come ({played, silent}: samples played, and
// samples of silence put in while it waited for a buffer once the music had
// begun), which is also the page's signal to send the next one.
class MusicProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.buffers = [];
        this.offset = 0;  // into buffers[0]
        this.played = 0;
        this.silent = 0;
        this.port.onmessage = event => this.buffers.push(event.data);
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        let filled = 0;
        while (filled < out.length && this.buffers.length > 0) {
            const buffer = this.buffers[0];
            const count = Math.min(out.length - filled, buffer.length - this.offset);
            for (let i = 0; i < count; ++i)
                out[filled + i] = buffer[this.offset + i] / 128;
            filled += count;
            this.offset += count;
            if (this.offset === buffer.length) {
                this.buffers.shift();
                this.offset = 0;
                this.played += buffer.length;
                this.port.postMessage({played: this.played, silent: this.silent});
            }
        }
        out.fill(0, filled);
        if (this.played > 0 || this.offset > 0)
            this.silent += out.length - filled;
        return true;
    }
}

registerProcessor('quillbright-music', MusicProcessor);

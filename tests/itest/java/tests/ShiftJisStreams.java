package tests;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;

/**
 * The Shift_JIS streams ("SJIS") over the whole mapping, in the lines of
 * the text service's mapping dump: every single byte and every lead and
 * trail pair decoded through InputStreamReader ("d XX 0041", "d 82 A0
 * 3042"), the stream handing out 1 to 7 bytes a read in turn, and every
 * char encoded through OutputStreamWriter ("e 3042 82A0"). Where the dump
 * drops input the streams give U+FFFD or '?': a lone lead reads as U+FFFD
 * and the byte after it, a lead at the end of the stream as U+FFFD.
 */
public final class ShiftJisStreams {
    private ShiftJisStreams() {
    }

    private static final String HEX = "0123456789ABCDEF";

    /** Hands out at most `most` bytes a read. */
    private static final class Trickle extends InputStream {
        private final byte[] bytes;
        private final int most;
        private int at;

        Trickle(byte[] bytes, int most) {
            this.bytes = bytes;
            this.most = most;
        }

        public int read() {
            return at < bytes.length ? bytes[at++] & 0xFF : -1;
        }

        public int read(byte[] b, int off, int len) {
            if (at == bytes.length) {
                return -1;
            }
            int n = Math.min(Math.min(len, most), bytes.length - at);
            System.arraycopy(bytes, at, b, off, n);
            at += n;
            return n;
        }
    }

    private static boolean isLead(int b) {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    }

    private static void hex(StringBuffer out, int value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            out.append(HEX.charAt((value >> shift) & 0xF));
        }
    }

    private static int reads;

    private static void decode(byte[] bytes) throws IOException {
        StringBuffer line = new StringBuffer("d");
        for (int i = 0; i < bytes.length; i++) {
            line.append(' ');
            hex(line, bytes[i] & 0xFF, 2);
        }
        InputStreamReader r = new InputStreamReader(new Trickle(bytes, reads++ % 7 + 1), "SJIS");
        for (int c; (c = r.read()) >= 0;) {
            line.append(' ');
            hex(line, c, 4);
        }
        Out.printString(line.toString());
        Out.newLine();
    }

    public static void main(String[] args) throws IOException {
        for (int b = 0; b < 0x100; b++) {
            decode(new byte[] { (byte) b });
        }
        for (int lead = 0x81; lead <= 0xFC; lead++) {
            if (!isLead(lead)) {
                continue;
            }
            for (int trail = 0; trail < 0x100; trail++) {
                decode(new byte[] { (byte) lead, (byte) trail });
            }
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        OutputStreamWriter w = new OutputStreamWriter(bytes, "SJIS");
        for (int c = 0; c < 0x10000; c++) {
            w.write(c);
            w.flush();
            byte[] written = bytes.toByteArray();
            bytes.reset();
            StringBuffer line = new StringBuffer("e ");
            hex(line, c, 4);
            line.append(' ');
            for (int i = 0; i < written.length; i++) {
                hex(line, written[i] & 0xFF, 2);
            }
            Out.printString(line.toString());
            Out.newLine();
        }
    }
}

package bench;

import java.io.PrintStream;

/** Text written through System.out, by lines and by arrays. */
public class Output {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        PrintStream out = System.out;
        byte[] row = new byte[64];
        for (int i = 0; i < row.length - 1; i++) row[i] = (byte) ('0' + i % 10);
        row[row.length - 1] = '\n';
        for (int i = 0; i < n; i++) {
            out.println("line " + i + " of " + n + ": the quick brown fox");
            if ((i & 3) == 0) out.write(row, 0, row.length);
            out.print(i & 0xff);
            out.print(' ');
            out.println((char) ('A' + i % 26));
        }
        out.flush();
    }
}

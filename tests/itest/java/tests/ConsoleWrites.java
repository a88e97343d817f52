package tests;

/**
 * Console output for console_writes.py: many lines through System.out,
 * arrays of several lines through write(byte[], int, int), then the
 * interleaving of System.out, System.err, a printed stack trace, flush,
 * the collector's trace and an uncaught exception with a line left open.
 */
public final class ConsoleWrites {
    private ConsoleWrites() {
    }

    public static void main(String[] args) {
        int lines = args.length > 0 ? Integer.parseInt(args[0]) : 2000;
        for (int i = 0; i < lines; i++) {
            System.out.println("line " + i + " of the console, long enough to be more than a few bytes");
        }
        byte[] block = new byte[1000];
        for (int i = 0; i < block.length; i++) {
            block[i] = (byte) (i % 100 == 99 ? '\n' : 'a' + i % 26);
        }
        for (int i = 0; i < lines / 10; i++) {
            System.out.write(block, 0, block.length);
        }
        System.gc();
        System.out.println("== interleaving");
        System.out.print("out-a ");
        System.err.print("err-b ");
        System.out.println("out-c");
        System.out.print("before the trace ");
        new Throwable("printed").printStackTrace();
        System.out.print("before the collection ");
        System.gc();
        System.out.println("after the collection");
        System.out.print("flushed ");
        System.out.flush();
        System.err.println("err-d");
        System.out.print("open at the end ");
        throw new RuntimeException("uncaught");
    }
}

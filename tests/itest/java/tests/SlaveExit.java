package tests;

/**
 * Main yields to a thread that ends the virtual machine with status 3: a
 * host driving the machine step by step sees the end in the second step.
 * A tick of the time slice may hand the processor back to main before the
 * thread exits, so main goes on yielding; far more turns than any tick
 * could give it pass before "not reached" would be printed.
 */
public final class SlaveExit {
    private SlaveExit() {
    }

    private static final class Exiter extends Thread {
        public void run() {
            Out.exit(3);
        }
    }

    public static void main(String[] args) {
        new Exiter().start();
        for (int turn = 0; turn < 1000; turn++) Thread.yield();
        Out.printString("not reached");
        Out.newLine();
    }
}

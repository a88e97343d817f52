package bench;

/** Two threads hand values to each other through a one-slot box with wait and notify. */
public class HandOff {
    static class Box {
        private int value;
        private boolean full;

        synchronized void put(int v) throws InterruptedException {
            while (full) wait();
            value = v;
            full = true;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (!full) wait();
            full = false;
            notifyAll();
            return value;
        }
    }

    static int shared;

    static synchronized void bump(int v) { shared += v; }

    public static void main(String[] args) throws InterruptedException {
        final int n = Integer.parseInt(args[0]);
        final Box box = new Box();
        final long[] received = new long[1];
        Thread consumer = new Thread() {
            public void run() {
                try {
                    long sum = 0;
                    for (int i = 0; i < n; i++) {
                        int v = box.take();
                        sum = sum * 3 + v;
                        bump(v & 7);
                    }
                    received[0] = sum;
                } catch (InterruptedException e) {
                    received[0] = -1;
                }
            }
        };
        consumer.start();
        for (int i = 0; i < n; i++) {
            box.put(i * 7 + 1);
            bump(1);
        }
        consumer.join();
        System.out.println("HandOff " + n + " " + received[0] + " " + shared);
    }
}

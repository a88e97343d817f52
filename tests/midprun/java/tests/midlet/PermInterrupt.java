package tests.midlet;

/** A question whose thread is interrupted; the run goes on. */
public class PermInterrupt extends PermMidlet {
    protected void run() {
        Thread asker = new Thread() {
            public void run() {
                check(HTTP);
            }
        };
        asker.start();
        asker.interrupt();
        try {
            asker.join();
        } catch (InterruptedException e) {
            System.out.println("join interrupted");
        }
        System.out.println("run goes on");
    }
}

import java.io.BufferedOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Runs several test programs on HotSpot in one JVM and writes what each
 * prints on System.out into its own file, as separate runs of
 * "java -cp CLASSPATH MAIN ARGS... > OUTPUT" would, without a JVM start
 * for each.
 *
 *   HotSpotBatch (OUTPUT CLASSPATH MAIN COUNT ARG...)...
 *
 * Each program runs alone, in the order given: its own class loader over
 * its class path (fresh static state, the platform classes shared), its
 * main method on a fresh non-daemon thread named "main" in a thread group
 * of its own, System.out a UTF-8 stream into OUTPUT.tmp. The program ends
 * when its main returns and every non-daemon thread of its group has ended,
 * as a JVM does; then OUTPUT.tmp becomes OUTPUT. An exception thrown out of
 * main is reported as the launcher reports it and fails the batch (status
 * 1) with no OUTPUT for that program. A program must not call System.exit
 * or depend on what a fresh JVM alone gives (the names of unnamed threads
 * and timers, identity hash codes, environment): such a program runs by
 * itself; an exit during the batch fails it (status 1).
 */
public final class HotSpotBatch {
    private HotSpotBatch() {
    }

    /** Set once the programs have run: an exit before is a program's. */
    private static volatile boolean finished;
    private static volatile String running = "(none)";
    /** The output file being written, which an exit must not leave. */
    private static volatile File writing;

    private static final class Run {
        File output;
        URL[] classPath;
        String main;
        String[] args;
    }

    public static void main(String[] argv) throws Exception {
        List<Run> runs = parse(argv);
        // Named: an unnamed thread would take a number of "Thread-n".
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            if (!finished) {
                File tmp = writing;
                if (tmp != null) {
                    tmp.delete();
                }
                System.err.println("HotSpotBatch: " + running + " ended the JVM (System.exit) inside the batch");
                Runtime.getRuntime().halt(1);
            }
        }, "HotSpotBatch exit check"));
        boolean ok = true;
        PrintStream console = System.out;
        try {
            for (int k = 0; k < runs.size() && ok; k++) {
                running = runs.get(k).main;
                ok = runOne(runs.get(k));
                System.setOut(console);
            }
        } finally {
            finished = true;
        }
        if (!ok) {
            System.exit(1);
        }
    }

    private static List<Run> parse(String[] argv) throws IOException {
        List<Run> runs = new ArrayList<>();
        int k = 0;
        while (k < argv.length) {
            if (argv.length - k < 4) {
                throw usage("incomplete run at argument " + k);
            }
            Run run = new Run();
            run.output = new File(argv[k]);
            String[] entries = argv[k + 1].split(File.pathSeparator);
            run.classPath = new URL[entries.length];
            for (int e = 0; e < entries.length; e++) {
                run.classPath[e] = new File(entries[e]).toURI().toURL();
            }
            run.main = argv[k + 2];
            int count;
            try {
                count = Integer.parseInt(argv[k + 3]);
            } catch (NumberFormatException e) {
                throw usage("bad argument count '" + argv[k + 3] + "'");
            }
            k += 4;
            if (count < 0 || count > argv.length - k) {
                throw usage("argument count " + count + " of " + run.main + " out of range");
            }
            run.args = Arrays.copyOfRange(argv, k, k + count);
            k += count;
            runs.add(run);
        }
        return runs;
    }

    private static IllegalArgumentException usage(String what) {
        return new IllegalArgumentException(
            "HotSpotBatch: " + what + "; usage: HotSpotBatch (OUTPUT CLASSPATH MAIN COUNT ARG...)...");
    }

    /** Runs one program; false (reported on System.err) when it failed. */
    private static boolean runOne(Run run) throws Exception {
        File parent = run.output.getAbsoluteFile().getParentFile();
        Files.createDirectories(parent.toPath());
        File tmp = new File(run.output.getPath() + ".tmp");
        Throwable[] thrown = new Throwable[1];
        try (URLClassLoader loader = new URLClassLoader(run.classPath, ClassLoader.getPlatformClassLoader())) {
            Method main = mainMethod(loader, run.main);
            writing = tmp;
            PrintStream out = new PrintStream(new BufferedOutputStream(new FileOutputStream(tmp), 1 << 16), false,
                                              "UTF-8");
            System.setOut(out);
            ThreadGroup group = new ThreadGroup("main");
            Thread thread = new Thread(group, () -> {
                try {
                    main.invoke(null, (Object) run.args);
                } catch (InvocationTargetException e) {
                    thrown[0] = e.getCause();
                } catch (ReflectiveOperationException e) {
                    thrown[0] = e;
                }
            }, "main");
            thread.setContextClassLoader(loader);
            thread.start();
            thread.join();
            awaitThreads(group);
            out.close();
            if (thrown[0] != null) {
                System.err.print("Exception in thread \"main\" ");
                thrown[0].printStackTrace();
            } else if (out.checkError()) {
                System.err.println("HotSpotBatch: cannot write " + tmp);
                thrown[0] = new IOException("write error");
            }
        }
        if (thrown[0] != null) {
            Files.deleteIfExists(tmp.toPath());
            writing = null;
            System.err.println("HotSpotBatch: " + run.main + " failed");
            return false;
        }
        Files.move(tmp.toPath(), run.output.toPath(), StandardCopyOption.REPLACE_EXISTING);
        writing = null;
        return true;
    }

    private static Method mainMethod(ClassLoader loader, String name) throws Exception {
        Method main = Class.forName(name, false, loader).getMethod("main", String[].class);
        if (!Modifier.isStatic(main.getModifiers())) {
            throw new NoSuchMethodException(name + ".main is not static");
        }
        return main;
    }

    /** Waits until no non-daemon thread of the group (or its subgroups) is alive. */
    private static void awaitThreads(ThreadGroup group) throws InterruptedException {
        for (;;) {
            Thread[] threads = new Thread[group.activeCount() + 16];
            int n = group.enumerate(threads, true);
            Thread waitFor = null;
            for (int k = 0; k < n && waitFor == null; k++) {
                if (threads[k].isAlive() && !threads[k].isDaemon()) {
                    waitFor = threads[k];
                }
            }
            if (waitFor == null) {
                return;
            }
            waitFor.join();
        }
    }
}

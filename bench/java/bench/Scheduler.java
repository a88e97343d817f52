package bench;

import java.util.Vector;

/**
 * A task-scheduler simulation: tasks of four kinds exchange packets through
 * queues, wait, are released and run by priority, like a small kernel.
 */
public class Scheduler {
    static final int IDLE = 0, WORKER = 1, HANDLER = 2, DEVICE = 3;

    static class Packet {
        Packet link;
        int owner;
        int kind;
        int a1;
        int[] data = new int[4];
        Packet(Packet link, int owner, int kind) { this.link = link; this.owner = owner; this.kind = kind; }

        Packet append(Packet queue) {
            link = null;
            if (queue == null) return this;
            Packet p = queue;
            while (p.link != null) p = p.link;
            p.link = this;
            return queue;
        }
    }

    abstract static class Task {
        final int id;
        final int priority;
        Packet queue;
        boolean waiting;
        boolean held;
        Task(int id, int priority, Packet queue) { this.id = id; this.priority = priority; this.queue = queue; }
        boolean runnable() { return !held && (!waiting || queue != null); }
        abstract int run(Kernel k, Packet p);
    }

    static class Kernel {
        final Vector tasks = new Vector();
        int queued;
        int held;
        int layout;

        Task find(int id) {
            for (int i = 0; i < tasks.size(); i++) {
                Task t = (Task) tasks.elementAt(i);
                if (t.id == id) return t;
            }
            return null;
        }

        void send(Packet p, int to) {
            queued++;
            Task t = find(to);
            p.owner = to;
            t.queue = p.append(t.queue);
        }

        Task best() {
            Task best = null;
            for (int i = 0; i < tasks.size(); i++) {
                Task t = (Task) tasks.elementAt(i);
                if (t.runnable() && (best == null || t.priority > best.priority)) best = t;
            }
            return best;
        }

        int schedule(int steps) {
            int sum = 0;
            for (int s = 0; s < steps; s++) {
                Task t = best();
                if (t == null) break;
                Packet p = null;
                if (t.queue != null) {
                    p = t.queue;
                    t.queue = p.link;
                    p.link = null;
                }
                t.waiting = false;
                sum = sum * 31 + t.run(this, p);
            }
            return sum;
        }
    }

    static class Idle extends Task {
        int seed;
        int count;
        Idle(int id, int count) { super(id, 0, null); this.count = count; seed = 1; }
        int run(Kernel k, Packet p) {
            if (--count == 0) { held = true; return 0; }
            Task dev = k.find((seed & 1) == 0 ? 5 : 6);
            seed = (seed >>> 1) ^ ((seed & 1) == 0 ? 0 : 0xd008);
            dev.held = false;
            return seed & 0xff;
        }
    }

    static class Worker extends Task {
        int dest = 3;
        int count;
        Worker(int id, Packet q) { super(id, 1000, q); waiting = true; }
        int run(Kernel k, Packet p) {
            if (p == null) { waiting = true; return 1; }
            dest = dest == 3 ? 4 : 3;
            p.a1 = 0;
            for (int i = 0; i < p.data.length; i++) {
                count = count + 1 > 26 ? 1 : count + 1;
                p.data[i] = 'A' + count - 1;
            }
            k.send(p, dest);
            return dest + count;
        }
    }

    static class Handler extends Task {
        Packet work;
        Packet devices;
        Handler(int id, int priority, Packet q) { super(id, priority, q); waiting = true; }
        int run(Kernel k, Packet p) {
            if (p != null) {
                if (p.kind == WORKER) work = p.append(work); else devices = p.append(devices);
            }
            if (work != null) {
                int i = work.a1;
                if (i < work.data.length) {
                    if (devices != null) {
                        Packet d = devices;
                        devices = d.link;
                        d.a1 = work.data[i];
                        work.a1 = i + 1;
                        k.send(d, id + 2);
                        return d.a1;
                    }
                } else {
                    Packet w = work;
                    work = w.link;
                    k.send(w, 2);
                    return i;
                }
            }
            waiting = true;
            return 2;
        }
    }

    static class Device extends Task {
        Packet pending;
        Device(int id, int priority) { super(id, priority, null); waiting = true; }
        int run(Kernel k, Packet p) {
            if (p == null) {
                if (pending == null) { waiting = true; return 3; }
                Packet v = pending;
                pending = null;
                k.send(v, id == 5 ? 3 : 4);
                return v.a1;
            }
            pending = p;
            k.held++;
            held = true;
            return p.a1 & 0x7f;
        }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long total = 0;
        int queued = 0, held = 0;
        for (int round = 0; round < n; round++) {
            Kernel k = new Kernel();
            k.tasks.addElement(new Idle(1, 2000));
            Packet wq = new Packet(new Packet(null, 2, WORKER), 2, WORKER);
            k.tasks.addElement(new Worker(2, wq));
            Packet h1 = new Packet(new Packet(new Packet(null, 5, DEVICE), 5, DEVICE), 5, DEVICE);
            k.tasks.addElement(new Handler(3, 2000, h1));
            Packet h2 = new Packet(new Packet(new Packet(null, 6, DEVICE), 6, DEVICE), 6, DEVICE);
            k.tasks.addElement(new Handler(4, 3000, h2));
            k.tasks.addElement(new Device(5, 4000));
            k.tasks.addElement(new Device(6, 5000));
            total += k.schedule(20000);
            queued += k.queued;
            held += k.held;
        }
        System.out.println("Scheduler " + n + " " + total + " " + queued + " " + held);
    }
}

package bench;

/**
 * A discrete-event simulation of a workshop: parts arrive, queue at
 * stations of several kinds, are served, move on and leave; machines break
 * down and are repaired. Events and stations are abstract classes whose
 * subclasses decide what happens, so every step is a virtual call; the
 * pending events wait in a binary heap ordered by time.
 */
public class Events {
    static int seed = 99991;

    static int next(int bound) {
        seed = seed * 1103515245 + 12345;
        return ((seed >>> 8) & 0xffffff) % bound;
    }

    static class Part {
        final int id;
        final int kind;
        final int arrived;
        int visits;
        int waited;
        Part queued;
        int since;
        Part(int id, int kind, int arrived) { this.id = id; this.kind = kind; this.arrived = arrived; }
    }

    abstract static class Event {
        int time;
        int order;

        boolean before(Event other) {
            return time < other.time || (time == other.time && order < other.order);
        }

        abstract void fire(Workshop w);
    }

    static class Arrival extends Event {
        void fire(Workshop w) {
            Part p = new Part(w.arrivals++, next(3), time);
            w.stations[p.kind].enter(w, p);
            if (w.arrivals < w.limit) w.schedule(this, time + 1 + next(7));
        }
    }

    static class Finish extends Event {
        final Station station;
        Finish(Station station) { this.station = station; }
        void fire(Workshop w) { station.finish(w); }
    }

    static class Breakdown extends Event {
        final Station station;
        Breakdown(Station station) { this.station = station; }
        void fire(Workshop w) {
            if (station.broken || w.arrivals >= w.limit) return;
            station.broken = true;
            w.breakdowns++;
            w.schedule(new Repair(station), time + 20 + next(40));
        }
    }

    static class Repair extends Event {
        final Station station;
        Repair(Station station) { this.station = station; }
        void fire(Workshop w) {
            station.broken = false;
            station.startNext(w);
            w.schedule(new Breakdown(station), time + 500 + next(1500));
        }
    }

    abstract static class Station {
        final int index;
        Part head, tail, serving;
        boolean broken;
        int served;
        int length;
        int longest;
        Station(int index) { this.index = index; }

        abstract int serviceTime(Part p);

        /** The station the part goes to next, or null when it leaves. */
        abstract Station after(Workshop w, Part p);

        void enter(Workshop w, Part p) {
            p.since = w.now;
            p.queued = null;
            if (tail == null) head = p; else tail.queued = p;
            tail = p;
            if (++length > longest) longest = length;
            startNext(w);
        }

        void startNext(Workshop w) {
            if (serving != null || broken || head == null) return;
            Part p = head;
            head = p.queued;
            if (head == null) tail = null;
            length--;
            p.waited += w.now - p.since;
            serving = p;
            w.schedule(new Finish(this), w.now + serviceTime(p));
        }

        void finish(Workshop w) {
            Part p = serving;
            serving = null;
            served++;
            p.visits++;
            Station to = after(w, p);
            if (to == null) w.leave(p); else to.enter(w, p);
            startNext(w);
        }
    }

    static class Lathe extends Station {
        Lathe(int index) { super(index); }
        int serviceTime(Part p) { return 1 + p.kind + next(3); }
        Station after(Workshop w, Part p) { return w.stations[3]; }
    }

    static class Drill extends Station {
        Drill(int index) { super(index); }
        int serviceTime(Part p) { return 2 + next(6); }
        Station after(Workshop w, Part p) { return p.kind == 2 ? w.stations[0] : w.stations[3]; }
    }

    static class Press extends Station {
        Press(int index) { super(index); }
        int serviceTime(Part p) { return 4 + (p.visits & 1) * 3; }
        Station after(Workshop w, Part p) { return w.stations[p.visits < 3 ? 1 : 3]; }
    }

    static class Inspection extends Station {
        Inspection(int index) { super(index); }
        int serviceTime(Part p) { return 1 + next(3); }
        Station after(Workshop w, Part p) {
            // One part in eight goes back for rework, at most twice.
            if (p.visits < 6 && next(8) == 0) return w.stations[p.kind];
            return null;
        }
    }

    static class Workshop {
        final Station[] stations = { new Lathe(0), new Drill(1), new Press(2), new Inspection(3) };
        Event[] heap = new Event[16];
        int size;
        int order;
        int now;
        int arrivals;
        final int limit;
        int left;
        int breakdowns;
        long totalTime;
        long totalWait;
        long totalVisits;

        Workshop(int limit) { this.limit = limit; }

        void schedule(Event e, int time) {
            e.time = time;
            e.order = order++;
            if (size == heap.length) {
                Event[] bigger = new Event[size * 2];
                System.arraycopy(heap, 0, bigger, 0, size);
                heap = bigger;
            }
            int i = size++;
            while (i > 0) {
                int up = (i - 1) >> 1;
                if (!e.before(heap[up])) break;
                heap[i] = heap[up];
                i = up;
            }
            heap[i] = e;
        }

        Event take() {
            Event first = heap[0];
            Event last = heap[--size];
            heap[size] = null;
            int i = 0;
            while (true) {
                int child = 2 * i + 1;
                if (child >= size) break;
                if (child + 1 < size && heap[child + 1].before(heap[child])) child++;
                if (!heap[child].before(last)) break;
                heap[i] = heap[child];
                i = child;
            }
            if (size > 0) heap[i] = last;
            return first;
        }

        void leave(Part p) {
            left++;
            totalTime += now - p.arrived;
            totalWait += p.waited;
            totalVisits += p.visits;
        }

        void run() {
            schedule(new Arrival(), 0);
            for (int i = 0; i < stations.length; i++) schedule(new Breakdown(stations[i]), 300 + next(900));
            while (size > 0) {
                Event e = take();
                now = e.time;
                e.fire(this);
            }
        }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Workshop w = new Workshop(n);
        w.run();
        StringBuffer s = new StringBuffer("Events ").append(n);
        s.append(' ').append(w.left).append(' ').append(w.now).append(' ').append(w.breakdowns);
        s.append(' ').append(w.totalTime).append(' ').append(w.totalWait).append(' ').append(w.totalVisits);
        for (int i = 0; i < w.stations.length; i++)
            s.append(' ').append(w.stations[i].served).append('/').append(w.stations[i].longest);
        System.out.println(s.toString());
    }
}

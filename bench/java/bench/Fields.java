package bench;

/** Field reads and writes, and allocation of small objects and arrays. */
public class Fields {
    static int counter;

    static class Point {
        int x, y;
        Point next;
        Point(int x, int y) { this.x = x; this.y = y; }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Point chain = new Point(0, 0);
        long sum = 0;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, i >> 1);
            p.next = (i & 3) == 0 ? null : chain;
            chain = p;
            p.x += p.y;
            counter += p.x & 7;
            if (p.next != null) sum += p.next.x - p.next.y;
            int[] small = new int[(i & 7) + 1];
            small[small.length - 1] = i;
            sum += small.length + small[small.length - 1] % 5;
        }
        System.out.println("Fields " + n + " " + sum + " " + counter);
    }
}

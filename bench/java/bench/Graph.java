package bench;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

/** Shortest paths and components of random graphs held in Vector and Hashtable. */
public class Graph {
    static int seed = 12345;

    static int next(int bound) {
        seed = seed * 1103515245 + 12345;
        return ((seed >>> 8) & 0xffffff) % bound;
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long total = 0;
        for (int round = 0; round < n; round++) {
            int nodes = 300;
            Hashtable edges = new Hashtable();
            for (int i = 0; i < nodes * 3; i++) {
                Integer from = new Integer(next(nodes));
                Integer to = new Integer(next(nodes));
                Vector out = (Vector) edges.get(from);
                if (out == null) { out = new Vector(); edges.put(from, out); }
                out.addElement(new int[] { to.intValue(), 1 + next(20) });
            }
            // Dijkstra from node 0 with a linear scan for the nearest open node.
            Hashtable dist = new Hashtable();
            Vector open = new Vector();
            dist.put(new Integer(0), new Integer(0));
            open.addElement(new Integer(0));
            while (!open.isEmpty()) {
                int best = 0;
                int bestDist = Integer.MAX_VALUE;
                for (int i = 0; i < open.size(); i++) {
                    int d = ((Integer) dist.get(open.elementAt(i))).intValue();
                    if (d < bestDist) { bestDist = d; best = i; }
                }
                Integer u = (Integer) open.elementAt(best);
                open.removeElementAt(best);
                Vector out = (Vector) edges.get(u);
                if (out == null) continue;
                for (Enumeration e = out.elements(); e.hasMoreElements();) {
                    int[] edge = (int[]) e.nextElement();
                    Integer v = new Integer(edge[0]);
                    Integer old = (Integer) dist.get(v);
                    int nd = bestDist + edge[1];
                    if (old == null || nd < old.intValue()) {
                        if (old == null) open.addElement(v);
                        dist.put(v, new Integer(nd));
                    }
                }
            }
            long sum = 0;
            for (int i = 0; i < nodes; i++) {
                Integer d = (Integer) dist.get(new Integer(i));
                sum = sum * 3 + (d == null ? -1 : d.intValue());
            }
            total += sum + dist.size();
        }
        System.out.println("Graph " + n + " " + total);
    }
}

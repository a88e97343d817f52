package bench;

import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

/**
 * Finds the loops of random structured control-flow graphs, as a compiler
 * does: blocks with Vectors of successors and predecessors, a depth-first
 * numbering, dominators by the iterative data-flow method, and for each
 * back edge its natural loop, gathered in Hashtables and nested by
 * containment. Every graph, number and loop is a small object of its own.
 */
public class LoopFinder {
    static class Block {
        final int id;
        final Vector successors = new Vector();
        final Vector predecessors = new Vector();
        Block(int id) { this.id = id; }
    }

    static class Loop {
        final Block header;
        final Hashtable body = new Hashtable();
        Loop parent;
        Loop(Block header) { this.header = header; }

        int depth() { return parent == null ? 1 : 1 + parent.depth(); }
    }

    static class Graph {
        final Vector blocks = new Vector();

        Block add() {
            Block b = new Block(blocks.size());
            blocks.addElement(b);
            return b;
        }

        void edge(Block from, Block to) {
            from.successors.addElement(to);
            to.predecessors.addElement(from);
        }
    }

    static int seed = 4711;

    static int next(int bound) {
        seed = seed * 1103515245 + 12345;
        return ((seed >>> 8) & 0xffffff) % bound;
    }

    /** Appends a random statement list after entry; returns its last block. */
    static Block statements(Graph g, Block entry, int depth) {
        Block last = entry;
        int count = 1 + next(4);
        for (int i = 0; i < count; i++) {
            int kind = depth == 0 ? 0 : next(4);
            if (kind == 0) {
                Block b = g.add();
                g.edge(last, b);
                last = b;
            } else if (kind == 1) {
                // if-else: both arms join again.
                Block join = g.add();
                g.edge(statements(g, last, depth - 1), join);
                g.edge(statements(g, last, depth - 1), join);
                last = join;
            } else if (kind == 2) {
                // while: a header that enters the body or leaves.
                Block header = g.add();
                g.edge(last, header);
                Block end = statements(g, header, depth - 1);
                g.edge(end, header);
                Block exit = g.add();
                g.edge(header, exit);
                last = exit;
            } else {
                // do-while with an early exit from the middle of its body.
                Block top = g.add();
                g.edge(last, top);
                Block middle = statements(g, top, depth - 1);
                Block exit = g.add();
                g.edge(middle, exit);
                Block bottom = statements(g, middle, depth - 1);
                g.edge(bottom, top);
                g.edge(bottom, exit);
                last = exit;
            }
        }
        return last;
    }

    /** Depth-first postorder from the entry, without recursion. */
    static Vector postorder(Graph g, Hashtable number) {
        Vector order = new Vector();
        Hashtable seen = new Hashtable();
        Vector stack = new Vector();
        Vector cursor = new Vector();
        Block entry = (Block) g.blocks.elementAt(0);
        stack.addElement(entry);
        cursor.addElement(new Integer(0));
        seen.put(entry, entry);
        while (!stack.isEmpty()) {
            int top = stack.size() - 1;
            Block b = (Block) stack.elementAt(top);
            int i = ((Integer) cursor.elementAt(top)).intValue();
            if (i < b.successors.size()) {
                cursor.setElementAt(new Integer(i + 1), top);
                Block s = (Block) b.successors.elementAt(i);
                if (!seen.containsKey(s)) {
                    seen.put(s, s);
                    stack.addElement(s);
                    cursor.addElement(new Integer(0));
                }
            } else {
                stack.removeElementAt(top);
                cursor.removeElementAt(top);
                number.put(b, new Integer(order.size()));
                order.addElement(b);
            }
        }
        return order;
    }

    static Block intersect(Block a, Block b, Hashtable number, Hashtable dominator) {
        while (a != b) {
            while (((Integer) number.get(a)).intValue() < ((Integer) number.get(b)).intValue())
                a = (Block) dominator.get(a);
            while (((Integer) number.get(b)).intValue() < ((Integer) number.get(a)).intValue())
                b = (Block) dominator.get(b);
        }
        return a;
    }

    /** Immediate dominators, iterated over reverse postorder until nothing changes. */
    static Hashtable dominators(Vector order, Hashtable number) {
        Hashtable dominator = new Hashtable();
        Block entry = (Block) order.elementAt(order.size() - 1);
        dominator.put(entry, entry);
        boolean changed = true;
        while (changed) {
            changed = false;
            for (int k = order.size() - 2; k >= 0; k--) {
                Block b = (Block) order.elementAt(k);
                Block idom = null;
                for (Enumeration e = b.predecessors.elements(); e.hasMoreElements();) {
                    Block p = (Block) e.nextElement();
                    if (!dominator.containsKey(p)) continue;
                    idom = idom == null ? p : intersect(p, idom, number, dominator);
                }
                if (dominator.get(b) != idom) {
                    dominator.put(b, idom);
                    changed = true;
                }
            }
        }
        return dominator;
    }

    static boolean dominates(Block a, Block b, Hashtable dominator) {
        while (true) {
            if (a == b) return true;
            Block up = (Block) dominator.get(b);
            if (up == b) return false;
            b = up;
        }
    }

    static long analyse(Graph g) {
        Hashtable number = new Hashtable();
        Vector order = postorder(g, number);
        Hashtable dominator = dominators(order, number);
        // One loop per header, its body the union of its back edges' natural loops.
        Hashtable loops = new Hashtable();
        Vector headers = new Vector();
        for (int k = order.size() - 1; k >= 0; k--) {
            Block b = (Block) order.elementAt(k);
            for (Enumeration e = b.successors.elements(); e.hasMoreElements();) {
                Block h = (Block) e.nextElement();
                if (!dominates(h, b, dominator)) continue;
                Loop loop = (Loop) loops.get(h);
                if (loop == null) {
                    loop = new Loop(h);
                    loops.put(h, loop);
                    headers.addElement(loop);
                    loop.body.put(h, h);
                }
                Vector work = new Vector();
                if (!loop.body.containsKey(b)) {
                    loop.body.put(b, b);
                    work.addElement(b);
                }
                while (!work.isEmpty()) {
                    Block x = (Block) work.elementAt(work.size() - 1);
                    work.removeElementAt(work.size() - 1);
                    for (Enumeration p = x.predecessors.elements(); p.hasMoreElements();) {
                        Block y = (Block) p.nextElement();
                        if (number.containsKey(y) && !loop.body.containsKey(y)) {
                            loop.body.put(y, y);
                            work.addElement(y);
                        }
                    }
                }
            }
        }
        // Each loop's parent: the smallest other loop whose body holds its header.
        long sum = 0;
        for (int i = 0; i < headers.size(); i++) {
            Loop inner = (Loop) headers.elementAt(i);
            for (int j = 0; j < headers.size(); j++) {
                Loop outer = (Loop) headers.elementAt(j);
                if (outer != inner && outer.body.containsKey(inner.header)
                        && outer.body.size() > inner.body.size()
                        && (inner.parent == null || outer.body.size() < inner.parent.body.size()))
                    inner.parent = outer;
            }
        }
        for (int i = 0; i < headers.size(); i++) {
            Loop loop = (Loop) headers.elementAt(i);
            sum = sum * 31 + loop.header.id * 7 + loop.body.size() * 3 + loop.depth();
        }
        long dominatorSum = 0;
        for (Enumeration e = g.blocks.elements(); e.hasMoreElements();) {
            Block b = (Block) e.nextElement();
            Block d = (Block) dominator.get(b);
            dominatorSum += d == null ? -1 : d.id;
        }
        return sum + dominatorSum * 1000003L + headers.size();
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long total = 0;
        int blocks = 0;
        for (int round = 0; round < n; round++) {
            Graph g = new Graph();
            Block entry = g.add();
            Block end = statements(g, entry, 5);
            g.edge(end, g.add());
            blocks += g.blocks.size();
            total = total * 17 + analyse(g);
        }
        System.out.println("LoopFinder " + n + " " + blocks + " " + total);
    }
}

package bench;

import java.util.Vector;

/**
 * A constraint solver: variables with domains, binary constraints between
 * them, arc consistency and backtracking search, on N-queens problems.
 */
public class Solver {
    static class Variable {
        final int index;
        final boolean[] domain;
        int size;
        final Vector constraints = new Vector();
        Variable(int index, int n) {
            this.index = index;
            domain = new boolean[n];
            for (int i = 0; i < n; i++) domain[i] = true;
            size = n;
        }
    }

    abstract static class Constraint {
        final Variable a, b;
        Constraint(Variable a, Variable b) { this.a = a; this.b = b; }
        abstract boolean allows(int va, int vb);
        Variable other(Variable v) { return v == a ? b : a; }
        boolean allowsFrom(Variable v, int value, int otherValue) {
            return v == a ? allows(value, otherValue) : allows(otherValue, value);
        }
    }

    static class QueenConstraint extends Constraint {
        final int distance;
        QueenConstraint(Variable a, Variable b) { super(a, b); distance = b.index - a.index; }
        boolean allows(int va, int vb) { return va != vb && va - vb != distance && vb - va != distance; }
    }

    static int revisions;
    static int nodes;

    // Removes the values of v without support in w; returns the removals as bits.
    static boolean revise(Constraint c, Variable v, Vector trail) {
        Variable w = c.other(v);
        boolean changed = false;
        for (int x = 0; x < v.domain.length; x++) {
            if (!v.domain[x]) continue;
            boolean supported = false;
            for (int y = 0; y < w.domain.length && !supported; y++)
                if (w.domain[y] && c.allowsFrom(v, x, y)) supported = true;
            if (!supported) {
                v.domain[x] = false;
                v.size--;
                trail.addElement(new int[] { v.index, x });
                changed = true;
            }
        }
        revisions++;
        return changed;
    }

    static boolean propagate(Variable[] vars, Vector queue, Vector trail) {
        while (!queue.isEmpty()) {
            Variable v = (Variable) queue.elementAt(queue.size() - 1);
            queue.removeElementAt(queue.size() - 1);
            for (int i = 0; i < v.constraints.size(); i++) {
                Constraint c = (Constraint) v.constraints.elementAt(i);
                Variable w = c.other(v);
                if (revise(c, w, trail)) {
                    if (w.size == 0) return false;
                    if (!queue.contains(w)) queue.addElement(w);
                }
            }
        }
        return true;
    }

    static void undo(Variable[] vars, Vector trail, int mark) {
        while (trail.size() > mark) {
            int[] t = (int[]) trail.elementAt(trail.size() - 1);
            trail.removeElementAt(trail.size() - 1);
            vars[t[0]].domain[t[1]] = true;
            vars[t[0]].size++;
        }
    }

    static int solve(Variable[] vars, Vector trail, int limit) {
        nodes++;
        Variable pick = null;
        for (int i = 0; i < vars.length; i++)
            if (vars[i].size > 1 && (pick == null || vars[i].size < pick.size)) pick = vars[i];
        if (pick == null) {
            int h = 0;
            for (int i = 0; i < vars.length; i++)
                for (int x = 0; x < vars[i].domain.length; x++)
                    if (vars[i].domain[x]) h = h * 31 + x;
            return h == 0 ? 1 : h;
        }
        int found = 0;
        for (int x = 0; x < pick.domain.length && found < limit; x++) {
            if (!pick.domain[x]) continue;
            int mark = trail.size();
            for (int y = 0; y < pick.domain.length; y++) {
                if (y != x && pick.domain[y]) {
                    pick.domain[y] = false;
                    pick.size--;
                    trail.addElement(new int[] { pick.index, y });
                }
            }
            Vector queue = new Vector();
            queue.addElement(pick);
            if (propagate(vars, queue, trail)) found += solve(vars, trail, limit - found) != 0 ? 1 : 0;
            undo(vars, trail, mark);
        }
        return found;
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long total = 0;
        for (int round = 0; round < n; round++) {
            int queens = 6 + round % 3;
            Variable[] vars = new Variable[queens];
            for (int i = 0; i < queens; i++) vars[i] = new Variable(i, queens);
            for (int i = 0; i < queens; i++)
                for (int j = i + 1; j < queens; j++) {
                    Constraint c = new QueenConstraint(vars[i], vars[j]);
                    vars[i].constraints.addElement(c);
                    vars[j].constraints.addElement(c);
                }
            total = total * 7 + solve(vars, new Vector(), 1000);
        }
        System.out.println("Solver " + n + " " + total + " " + revisions + " " + nodes);
    }
}

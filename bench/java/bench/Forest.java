package bench;

/**
 * A binary-tree allocator: one tree one level deeper than the rest is
 * built and dropped, one tree of the full depth lives to the end, and in
 * between many short-lived trees of every depth from the smallest up are
 * built and walked, as many of each depth as make the same number of nodes.
 * Each node carries a value, so a walk checks both shape and contents.
 */
public class Forest {
    static final int SMALLEST = 4;

    static class Node {
        final Node left, right;
        final int value;
        Node(Node left, Node right, int value) { this.left = left; this.right = right; this.value = value; }

        /** The nodes counted, each weighted by the low bits of its value. */
        int check() {
            int sum = 1 + (value & 7);
            if (left != null) sum += left.check() + right.check();
            return sum;
        }
    }

    static Node grow(int value, int depth) {
        if (depth == 0) return new Node(null, null, value);
        return new Node(grow(2 * value - 1, depth - 1), grow(2 * value, depth - 1), value);
    }

    public static void main(String[] args) {
        int deepest = Math.max(SMALLEST + 2, Integer.parseInt(args[0]));
        StringBuffer out = new StringBuffer("Forest ").append(deepest);
        out.append(' ').append(grow(0, deepest + 1).check());
        Node kept = grow(0, deepest);
        long total = 0;
        for (int depth = SMALLEST; depth <= deepest; depth += 2) {
            int trees = 1 << (deepest - depth + SMALLEST);
            int sum = 0;
            for (int i = 1; i <= trees; i++) sum += grow(i, depth).check() + grow(-i, depth).check();
            out.append(' ').append(trees).append(':').append(sum);
            total += sum;
        }
        out.append(' ').append(total).append(' ').append(kept.check());
        System.out.println(out.toString());
    }
}

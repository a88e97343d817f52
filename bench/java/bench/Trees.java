package bench;

/** Binary trees built and walked over and over: the heap fills and is reused. */
public class Trees {
    static class Node {
        Node left, right;
        Node(Node left, Node right) { this.left = left; this.right = right; }
        int check() { return left == null ? 1 : 1 + left.check() + right.check(); }
    }

    static Node build(int depth) {
        return depth == 0 ? new Node(null, null) : new Node(build(depth - 1), build(depth - 1));
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Node longLived = build(12);
        long total = 0;
        for (int round = 0; round < n; round++) {
            int depth = 4 + round % 9;
            int iterations = 1 << (12 - depth);
            for (int i = 0; i < iterations; i++) total += build(depth).check();
        }
        System.out.println("Trees " + n + " " + total + " " + longLived.check());
    }
}

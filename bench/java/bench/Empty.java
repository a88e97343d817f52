package bench;

/** Does nothing: the cost of starting and ending the runtime. */
public class Empty {
    public static void main(String[] args) {
    }
}

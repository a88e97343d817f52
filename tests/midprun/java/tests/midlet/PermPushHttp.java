package tests.midlet;

/** Push, then http: two groups one of whose blanket excludes the other's. */
public class PermPushHttp extends PermMidlet {
    protected void run() {
        check(PUSH);
        check(HTTP);
    }
}

package tests.midlet;

/** A permission the suite does not declare, then one it declares. */
public class PermUndeclared extends PermMidlet {
    protected void run() {
        check("javax.microedition.io.Connector.socket");
        check(HTTP);
    }
}

package tests.midlet;

/** http, then https (the same group), then the status of http. */
public class PermHttp extends PermMidlet {
    protected void run() {
        check(HTTP);
        check(HTTPS);
        System.out.println("status " + HTTP + " " + checkPermission(HTTP));
    }
}

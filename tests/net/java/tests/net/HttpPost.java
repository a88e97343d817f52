package tests.net;

import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/**
 * POSTs to the echo route: a whole body (with its computed length), a
 * flushed one (chunked), and the request setters' errors.
 */
public class HttpPost extends NetMidlet {
    protected void cases() throws Exception {
        String echo = prop("Net-Http") + "/echo";
        HttpConnection c = (HttpConnection) Connector.open(echo);
        c.setRequestMethod(HttpConnection.POST);
        c.setRequestProperty("X-First", "1");
        c.setRequestProperty("Content-Type", "text/plain");
        c.setRequestProperty("X-Second", "2");
        c.setRequestProperty("User-Agent", "NetTest/1.0");
        OutputStream out = c.openOutputStream();
        out.write("name=value&x=1".getBytes());
        out.close();
        line("whole " + c.getResponseCode());
        line(text(c.openInputStream()));
        try {
            c.setRequestProperty("X-Late", "1");
            line("late setter accepted");
        } catch (Exception e) {
            line("late setter " + name(e));
        }
        c.close();

        HttpConnection f = (HttpConnection) Connector.open(echo);
        f.setRequestMethod(HttpConnection.POST);
        try {
            f.setRequestProperty("X-Bad", "a\rb");
            line("CR accepted");
        } catch (Exception e) {
            line("CR in a value " + name(e));
        }
        OutputStream o = f.openOutputStream();
        o.write("first part;".getBytes());
        o.flush();
        writePattern(o, 10000);
        o.close();
        line("flushed " + f.getResponseCode());
        line(text(f.openInputStream()));
        f.close();
    }
}

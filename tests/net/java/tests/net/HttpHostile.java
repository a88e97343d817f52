package tests.net;

import java.io.InputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/** Servers that break the protocol, fall silent or are not there. */
public class HttpHostile extends NetMidlet {
    protected void cases() throws Exception {
        String base = prop("Net-Http");
        String[] routes = {"/truncated", "/badchunk", "/nolastchunk", "/bigheaders", "/trailers", "/closemid",
            "/silent"};
        for (int i = 0; i < routes.length; i++) {
            HttpConnection c = (HttpConnection) Connector.open(base + routes[i]);
            InputStream in = null;
            try {
                in = c.openInputStream();
                line(routes[i] + " " + drain(in));
            } catch (Exception e) {
                line(routes[i] + " " + name(e));
            }
            if (in != null) {
                in.close();
            }
            c.close();
        }
        // A transfer coding wins over a Content-Length: no length is known.
        HttpConnection coded = (HttpConnection) Connector.open(base + "/lengthchunked");
        InputStream body = coded.openInputStream();
        line("/lengthchunked length " + coded.getLength() + " field " + coded.getHeaderField("Content-Length") + " "
                + text(body).trim());
        body.close();
        coded.close();

        HttpConnection refused = (HttpConnection) Connector.open("http://127.0.0.1:" + prop("Net-Refused") + "/");
        try {
            line("refused " + refused.getResponseCode());
        } catch (Exception e) {
            line("refused " + name(e));
        }
        refused.close();

        HttpConnection[] held = new HttpConnection[3];
        InputStream[] streams = new InputStream[3];
        for (int i = 0; i < 3; i++) {
            held[i] = (HttpConnection) Connector.open(base + "/big");
            streams[i] = held[i].openInputStream();
        }
        HttpConnection fourth = (HttpConnection) Connector.open(base + "/small");
        try {
            line("fourth " + fourth.getResponseCode());
        } catch (Exception e) {
            line("fourth " + name(e));
        }
        fourth.close();
        streams[0].close();
        held[0].close();
        HttpConnection again = (HttpConnection) Connector.open(base + "/small");
        line("after a close " + again.getResponseCode() + " " + text(again.openInputStream()).trim());
        again.close();
        for (int i = 1; i < 3; i++) {
            streams[i].close();
            held[i].close();
        }
    }
}

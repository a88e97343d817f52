package tests.net;

import java.io.InputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;

/** GETs and HEADs of the test server's routes, and a URL's parts. */
public class HttpGet extends NetMidlet {
    protected void cases() throws Exception {
        String base = prop("Net-Http");
        get(base + "/small", true);
        get(base + "/big", false);
        get(base + "/chunked", false);
        get(base + "/missing", true);
        get(base + "/redirect", true);

        HttpConnection head = (HttpConnection) Connector.open(base + "/small");
        head.setRequestMethod(HttpConnection.HEAD);
        line("HEAD " + head.getResponseCode() + " length " + head.getLength());
        InputStream in = head.openInputStream();
        line("HEAD body " + in.read());
        in.close();
        head.close();

        HttpConnection c = (HttpConnection) Connector.open(base + "/fields");
        line("fields " + c.getResponseCode() + " " + c.getResponseMessage());
        line("x-number " + c.getHeaderField("x-number") + " " + c.getHeaderField("X-NUMBER"));
        line("int " + c.getHeaderFieldInt("X-Number", -1) + " junk " + c.getHeaderFieldInt("X-Junk", -7)
             + " absent " + c.getHeaderFieldInt("X-None", -3));
        line("date 1123 " + c.getHeaderFieldDate("X-Date-1123", -1));
        line("date 850 " + c.getHeaderFieldDate("X-Date-850", -1));
        line("date asctime " + c.getHeaderFieldDate("X-Date-Asc", -1));
        line("date junk " + c.getHeaderFieldDate("X-Date-Junk", -5));
        line("type " + c.getType() + " encoding " + c.getEncoding() + " length " + c.getLength());
        for (int i = 0;; i++) {
            String key = c.getHeaderFieldKey(i);
            if (key == null) {
                line("fields end " + i + " " + c.getHeaderField(i));
                break;
            }
            line("field " + i + " " + key + ": " + c.getHeaderField(i));
        }
        c.close();

        String url = base + "/a/b?x=1#f";
        HttpConnection parts = (HttpConnection) Connector.open(url);
        line("url " + parts.getURL().equals(url) + " " + parts.getProtocol() + " " + parts.getHost() + " "
             + (parts.getPort() == Integer.parseInt(prop("Net-Http-Port"))) + " " + parts.getFile() + " "
             + parts.getQuery() + " " + parts.getRef());
        parts.close();
    }

    private void get(String url, boolean asText) throws Exception {
        HttpConnection c = (HttpConnection) Connector.open(url);
        String path = url.substring(url.lastIndexOf('/'));
        line(path + " " + c.getResponseCode() + " " + c.getResponseMessage() + " length " + c.getLength()
             + " type " + c.getType());
        InputStream in = c.openInputStream();
        line(path + " body " + (asText ? text(in) : drain(in)));
        in.close();
        c.close();
    }
}

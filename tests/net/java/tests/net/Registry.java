package tests.net;

import java.io.InputStream;
import javax.microedition.io.Connector;

/** The resource scheme in either case, and a scheme nobody serves. */
public class Registry extends NetMidlet {
    protected void cases() throws Exception {
        String[] names = {"resource:/data.txt", "RESOURCE:/data.txt", "nothing:x"};
        for (int i = 0; i < names.length; i++) {
            try {
                InputStream in = Connector.openInputStream(names[i]);
                line(names[i] + " " + text(in).trim());
                in.close();
            } catch (Exception e) {
                line(names[i] + " " + name(e));
            }
        }
    }
}

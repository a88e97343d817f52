package jp.co.orvex.cldc.wireless.messaging;

import java.util.Date;
import javax.wireless.messaging.TextMessage;

/** An SMS text message. */
final class TextMessageImpl extends MessageImpl implements TextMessage {
    private String text;

    TextMessageImpl(String address, Date timestamp, String text) {
        super(address, timestamp);
        this.text = text;
    }

    public String getPayloadText() {
        return text;
    }

    public void setPayloadText(String data) {
        text = data;
    }

    int type() {
        return JktWmaMessage.TEXT;
    }
}

package jp.co.orvex.cldc.wireless.messaging;

import java.util.Date;
import javax.wireless.messaging.BinaryMessage;

/** An SMS binary message; its bytes are the caller's array, not a copy. */
final class BinaryMessageImpl extends MessageImpl implements BinaryMessage {
    private byte[] data;

    BinaryMessageImpl(String address, Date timestamp, byte[] data) {
        super(address, timestamp);
        this.data = data;
    }

    public byte[] getPayloadData() {
        return data;
    }

    public void setPayloadData(byte[] data) {
        this.data = data;
    }

    int type() {
        return JktWmaMessage.BINARY;
    }
}

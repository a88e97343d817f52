package javax.wireless.messaging;

/** A message whose payload is bytes. */
public interface BinaryMessage extends Message {
    /** The bytes, or null when none are set. */
    byte[] getPayloadData();

    void setPayloadData(byte[] data);
}

package javax.wireless.messaging;

/** A message whose payload is text. */
public interface TextMessage extends Message {
    /** The text, or null when none is set. */
    String getPayloadText();

    void setPayloadText(String data);
}

// Runs classes of one archive on this JVM as the java launcher runs a main
// class, each in a class loader of its own, so that a case sees only the
// archive and the platform's classes, exactly as `java -cp ARCHIVE CASE`:
//
//   java -cp DIR FixtureLauncher ARCHIVE CASE...
//
// For each case the launcher's steps: load the class without initializing
// it, look up `public static void main(String[])` (which links it, so the
// verifier runs on every class it needs), then call it. One record per case
// on standard output: the case name, a tab, the status the launcher would
// have exited with (0 after main returns, 1 after anything thrown), a tab
// and the stack trace of what was thrown (with its causes) with each line
// ending "\n" written as the two characters backslash and n.
import java.io.File;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;

public final class FixtureLauncher {
  private FixtureLauncher() {}

  public static void main(String[] args) throws Exception {
    URL[] path = {new File(args[0]).toURI().toURL()};
    for (int i = 1; i < args.length; ++i) {
      String trace = "";
      int status = 0;
      try (URLClassLoader loader = new URLClassLoader(path, ClassLoader.getPlatformClassLoader())) {
        trace = launch(Class.forName(args[i], false, loader));
        status = trace.isEmpty() ? 0 : 1;
      } catch (Throwable t) {
        trace = traceOf(t);
        status = 1;
      }
      System.out.println(args[i] + "\t" + status + "\t" + trace.replace("\n", "\\n"));
    }
  }

  // What the launcher reports for a loaded class: "" when main returned.
  private static String launch(Class<?> main) throws Throwable {
    Method m;
    try {
      m = main.getMethod("main", String[].class);
    } catch (NoSuchMethodException e) {
      return "Error: Main method not found in class " + main.getName() + "\n";
    }
    if (!Modifier.isStatic(m.getModifiers()) || m.getReturnType() != void.class)
      return "Error: Main method not static void in class " + main.getName() + "\n";
    try {
      m.invoke(null, (Object) new String[0]);
    } catch (InvocationTargetException e) {
      return traceOf(e.getCause());
    }
    return "";
  }

  private static String traceOf(Throwable t) {
    StringWriter text = new StringWriter();
    t.printStackTrace(new PrintWriter(text, true));
    return text.toString();
  }
}

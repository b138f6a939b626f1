// The Python module: pictures read into NumPy arrays, arrays written as QIM,
// PCX and PIC files, and the program's conversions.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "imagiro/imagiro.hpp"

namespace py = pybind11;

namespace {

// The exception classes stay null until the module's init block fills them, so Lanzar depends on
// that block having run. They are plain pointers whose references are kept, not released, because
// errors can be raised for as long as the module is in use.
PyObject* g_error = nullptr;
PyObject* g_error_es = nullptr;
PyObject* g_error_imagen = nullptr;

// Raises the module's exception for a library error; file errors carry the
// run time's code and, when known, the file's path.
[[noreturn]] void Lanzar(const imagiro::Error& e, const std::string& ruta = {}) {
  // The derived classes are tried first and the base is what remains, so an error of another kind
  // still reaches Python as imagiro.Error.
  if (const auto* es = dynamic_cast<const imagiro::ErrorES*>(&e)) {
    // Its text alone, as str() shows it; the path apart, as `ruta`.
    py::object excepcion = py::reinterpret_borrow<py::object>(g_error_es)(es->what());
    // An OSError built from a single argument leaves strerror as None, so the text is set by hand.
    excepcion.attr("strerror") = es->what();
    excepcion.attr("codigo") = es->Codigo();
    excepcion.attr("ruta") = ruta.empty() ? py::object(py::none()) : py::object(py::str(ruta));
    PyErr_SetObject(g_error_es, excepcion.ptr());
  } else if (dynamic_cast<const imagiro::ErrorImagen*>(&e) != nullptr) {
    PyErr_SetString(g_error_imagen, e.what());
  } else {
    PyErr_SetString(g_error, e.what());
  }
  // The Python error is already set at this point. error_already_set picks it up, and pybind11
  // gives it back to the interpreter when the call unwinds.
  throw py::error_already_set();
}

// Runs a call of the library without the GIL.
template <typename F>
auto SinGIL(const std::string& ruta, F&& f) {
  // The catch lies outside the scope of sin_gil, so unwinding has taken the GIL back before Lanzar
  // creates Python objects. Moving the handler inside that scope would touch the interpreter
  // without the lock. The callable itself must not use Python objects, since it runs with the GIL
  // released.
  try {
    py::gil_scoped_release sin_gil;
    return f();
  } catch (const imagiro::Error& e) {
    Lanzar(e, ruta);
  }
}

// Describes the array's memory without copying it, so the array must outlive the result. Callers
// pass the array through Filas first and keep what it returns in a local variable.
imagiro::Pixeles Pixeles(const py::array& a, const char* nombre) {
  if (a.ndim() != 2 || !a.dtype().is(py::dtype::of<std::uint8_t>())) {
    throw py::value_error(std::string(nombre) +
                          ": se esperaba una matriz de 2 dimensiones (alto, ancho) de uint8, no " +
                          std::to_string(a.ndim()) + " dimensiones de " +
                          py::str(a.dtype()).cast<std::string>());
  }
  // Only the step between rows travels in the result, so columns have to be consecutive bytes.
  if (a.strides(1) != 1) throw py::value_error(std::string(nombre) + ": columnas no contiguas");
  // This comes before the casts to 32 bits below, which could otherwise cut a huge dimension down
  // to one that looks valid.
  if (a.shape(0) > imagiro::kMaxLado || a.shape(1) > imagiro::kMaxLado) {
    throw py::value_error(std::string(nombre) + ": a lo sumo 65535 pixeles por lado");
  }
  return {static_cast<std::int32_t>(a.shape(1)), static_cast<std::int32_t>(a.shape(0)),
          static_cast<const std::uint8_t*>(a.data()), a.strides(0)};
}

// Columns one byte apart and rows apart from each other, as the library reads
// them; other layouts (a row repeated by broadcasting, ...) are copied.
py::array Filas(const py::array& a) {
  // For a 100-pixel-wide array, img[::-1] has row step -100 and is passed on as it is, while
  // img[:, ::2] has column step 2 and is copied. The copy keeps the element type and doesn't make
  // the array two-dimensional, so Pixeles still has to check both.
  if (a.ndim() == 2 && a.strides(1) == 1 && std::abs(a.strides(0)) >= a.shape(1)) return a;
  return py::module_::import("numpy").attr("ascontiguousarray")(a);
}

// Accepts short palettes: with 16 rows, entries 0 to 15 are filled and 16 to 255 stay black from
// the zero initialisation. The number of dimensions is tested first because shape(1) raises an
// error of its own on a one-dimensional array.
imagiro::Paleta PaletaDe(const py::array& a) {
  if (a.ndim() != 2 || a.shape(1) != 3 || a.shape(0) < 1 || a.shape(0) > 256 ||
      !a.dtype().is(py::dtype::of<std::uint8_t>())) {
    throw py::value_error("paleta: se esperaba una matriz (256, 3) de uint8 (de 1 a 256 colores)");
  }
  // unchecked skips bounds and type tests, which the condition above has already settled. It still
  // follows the array's strides, so a sliced or transposed palette is read correctly.
  const auto p = a.unchecked<std::uint8_t, 2>();
  imagiro::Paleta paleta{};
  for (py::ssize_t i = 0; i < a.shape(0); ++i) {
    paleta[static_cast<std::size_t>(i)] = {p(i, 0), p(i, 1), p(i, 2)};
  }
  return paleta;
}

// The match is exact, capitals included; anything else becomes a ValueError.
imagiro::Formula FormulaDe(const std::string& nombre) {
  if (nombre == "europea") return imagiro::Formula::Europea;
  if (nombre == "americana") return imagiro::Formula::Americana;
  throw py::value_error("formula: se esperaba \"americana\" o \"europea\", no \"" + nombre + "\"");
}

std::string TextoFormato(imagiro::Formato f) { return std::string(imagiro::NombreDeFormato(f)); }

}  // namespace

PYBIND11_MODULE(imagiro, m) {
  m.doc() =
      "IMAGIRO: lee imagenes BMP, PCX, GIF, TGA, PIC y QIM en matrices de NumPy, escribe QIM, PCX\n"
      "y PIC, y convierte como el programa.\n\n"
      "    img = imagiro.leer(\"gato.qim\")\n"
      "    binaria = (img.indices > 127).astype(\"uint8\")\n"
      "    imagiro.escribir_qim(\"gato_bin.qim\", binaria, img.paleta)\n";

  g_error = PyErr_NewExceptionWithDoc("imagiro.Error", "Error de IMAGIRO.", PyExc_Exception, nullptr);
  // With two bases, a script can catch a file error either as imagiro.Error or as the usual
  // OSError. g_error must exist before this tuple is made.
  py::tuple bases_es = py::make_tuple(py::handle(g_error), py::handle(PyExc_OSError));
  g_error_es = PyErr_NewExceptionWithDoc(
      "imagiro.ErrorES",
      "Error de entrada/salida: el texto del sistema (\"File not found\", ...); codigo guarda su\n"
      "numero y ruta el fichero, cuando se sabe.",
      bases_es.ptr(), nullptr);
  g_error_imagen = PyErr_NewExceptionWithDoc(
      "imagiro.ErrorImagen", "El fichero no es una imagen valida de su formato; el texto dice por que.",
      g_error, nullptr);
  // add_object takes a reference of its own for the module, so the globals keep theirs even if a
  // script deletes the attribute.
  m.add_object("Error", py::handle(g_error));
  m.add_object("ErrorES", py::handle(g_error_es));
  m.add_object("ErrorImagen", py::handle(g_error_imagen));
  m.attr("__version__") = std::string(imagiro::Version());

  py::class_<imagiro::Imagen>(m, "Imagen", "Una imagen leida de un fichero.")
      .def_property_readonly("formato", [](const imagiro::Imagen& i) { return TextoFormato(i.formato()); },
                             "El formato del fichero: \"BMP\", \"PCX\", \"GIF\", \"TGA\", \"PIC\" o \"QIM\".")
      .def_property_readonly("ancho", &imagiro::Imagen::ancho)
      .def_property_readonly("alto", &imagiro::Imagen::alto)
      .def_property_readonly("indexada", &imagiro::Imagen::indexada,
                             "True si los pixeles son indices de la paleta.")
      .def_property_readonly(
          "cabecera",
          [](const imagiro::Imagen& i) {
            py::dict d;
            // A dict keeps insertion order, so the fields appear as listed. If a name came twice,
            // the later value would replace the earlier one.
            for (const imagiro::Campo& c : i.cabecera()) d[py::str(c.nombre)] = c.valor;
            return d;
          },
          "Los campos de la cabecera, como los lista la ventana de informacion (vacio para PIC).")
      .def_property_readonly(
          "paleta",
          [](const imagiro::Imagen& i) {
            // The palette is copied, so a script may change the array without altering the
            // picture. The memcpy relies on Paleta being 768 packed bytes, three for each of 256
            // colours.
            py::array_t<std::uint8_t> a({256, 3});
            std::memcpy(a.mutable_data(), i.paleta().data(), 256 * 3);
            return a;
          },
          "La paleta, matriz (256, 3) de uint8 (negra para color verdadero).")
      .def_property_readonly(
          "indices",
          [](const imagiro::Imagen& i) -> py::object {
            if (!i.indexada()) return py::none();
            // A view over the picture's own rows, which it keeps alive.
            auto* dueno = new imagiro::Imagen(i);
            // Copying an Imagen copies a shared pointer, not the pixels. The capsule is the
            // array's base and deletes that copy once no array needs it, so the view remains valid
            // after the Python Imagen is gone.
            py::capsule base(dueno, [](void* p) { delete static_cast<imagiro::Imagen*>(p); });
            // The row step is the picture's own and may exceed the width: 5 columns stored 8 bytes
            // apart give strides (8, 1).
            return py::array_t<std::uint8_t>(
                {static_cast<py::ssize_t>(i.alto()), static_cast<py::ssize_t>(i.ancho())},
                {static_cast<py::ssize_t>(i.paso()), py::ssize_t{1}}, i.indices(), base);
          },
          "Los indices de la paleta, matriz (alto, ancho) de uint8, sin copia; None para color verdadero.")
      .def(
          "rgb",
          [](const imagiro::Imagen& i) {
            py::array_t<std::uint8_t> a(
                {static_cast<py::ssize_t>(i.alto()), static_cast<py::ssize_t>(i.ancho()), py::ssize_t{3}});
            // The pointer is taken while the GIL is held. The conversion then runs without it,
            // writing into an array no Python code has seen yet.
            std::uint8_t* destino = a.mutable_data();
            {
              py::gil_scoped_release sin_gil;
              i.rgb(destino);
            }
            return a;
          },
          "La imagen en rojo, verde y azul: matriz (alto, ancho, 3) de uint8.")
      .def("__repr__", [](const imagiro::Imagen& i) {
        return "<imagiro.Imagen " + TextoFormato(i.formato()) + " " + std::to_string(i.ancho()) + "x" +
               std::to_string(i.alto()) + ">";
      });

  // SinGIL returns the Imagen with the GIL held again, and only then does pybind11 wrap it as a
  // Python object.
  m.def(
      "leer",
      [](const std::string& ruta) { return SinGIL(ruta, [&] { return imagiro::Leer(ruta); }); },
      py::arg("ruta"),
      "Lee una imagen; el formato sale de la extension del nombre. Lanza ErrorES si el fichero no se\n"
      "puede leer y ErrorImagen si no es una imagen valida.");

  // Both writers of palette indices take the same arguments.
  using EscritorIndices = void (*)(const std::string&, const imagiro::Pixeles&, const imagiro::Paleta&);
  // Builds the Python-facing function around a writer, so the QIM and PCX versions share the same
  // checks and error handling.
  auto indices_y_paleta = [](EscritorIndices escribir) {
    return [escribir](const std::string& ruta, const py::array& indices, const py::array& paleta) {
      // filas may be a fresh copy that p points into, so it needs a name that lasts until the
      // writer is done. The argument checks run here, with the GIL held and before the file is
      // touched.
      const py::array filas = Filas(indices);
      const imagiro::Pixeles p = Pixeles(filas, "indices");
      const imagiro::Paleta pal = PaletaDe(paleta);
      SinGIL(ruta, [&] { escribir(ruta, p, pal); });
    };
  };
  m.def("escribir_qim", indices_y_paleta(imagiro::EscribirQIM), py::arg("ruta"), py::arg("indices"),
        py::arg("paleta"),
        "Escribe un QIM: indices (alto, ancho) de uint8 y paleta (256, 3) de uint8. El fichero se\n"
        "escribe entero o no se escribe.");
  m.def("escribir_pcx", indices_y_paleta(imagiro::EscribirPCX), py::arg("ruta"), py::arg("indices"),
        py::arg("paleta"),
        "Escribe un PCX de 256 colores: indices (alto, ancho) de uint8 y paleta (256, 3) de uint8.");

  m.def(
      "escribir_pic",
      [](const std::string& ruta, const py::array& grises, const std::optional<std::string>& plantilla) {
        const py::array filas = Filas(grises);
        const imagiro::Pixeles p = Pixeles(filas, "grises");
        // None turns into an empty path, which LeerPlantilla takes as a request for the installed
        // template.
        SinGIL(ruta, [&] { imagiro::EscribirPIC(ruta, p, plantilla.value_or(std::string())); });
      },
      py::arg("ruta"), py::arg("grises"), py::arg("plantilla") = py::none(),
      "Escribe un PIC de 512 x 512 niveles de gris: grises (alto, ancho) de uint8, recortada o\n"
      "rellenada con gris 126. La cabecera se copia de plantilla (un fichero de 512 bytes) o, sin\n"
      "ella, de la piccabec.era instalada.");

  m.def(
      "convertir",
      [](const std::string& origen, const std::string& destino, const std::string& formula,
         const std::optional<std::string>& plantilla) {
        imagiro::OpcionesConversion opciones;
        // A misspelt formula is refused even when the destination isn't a PIC, before either file
        // is opened.
        opciones.formula = FormulaDe(formula);
        opciones.plantilla = plantilla.value_or(std::string());
        // Two files are involved, so no path is passed on and the exception's ruta is None.
        SinGIL({}, [&] { imagiro::Convertir(origen, destino, opciones); });
      },
      py::arg("origen"), py::arg("destino"), py::arg("formula") = "europea", py::arg("plantilla") = py::none(),
      "Convierte como imagiro-cli convert: BMP, PCX, GIF, TGA y PIC a QIM, y QIM a PCX o PIC. Los\n"
      "formatos salen de las extensiones; formula (\"europea\" o \"americana\") y plantilla sirven\n"
      "al pasar a PIC.");
}

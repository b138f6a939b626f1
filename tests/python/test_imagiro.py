"""The Python module: round trips through NumPy, errors and shapes."""
import os
import struct

import numpy as np
import pytest

import imagiro


def qim(ancho, alto, pixeles, paleta):
    """The bytes of a QIM file: header, palette, one index per pixel."""
    cabecera = bytearray(512)
    cabecera[0:2] = b"QI"
    struct.pack_into("<iii", cabecera, 2, 1280, ancho, alto)
    cabecera[14] = 8
    return bytes(cabecera) + bytes(paleta) + bytes(pixeles)


@pytest.fixture
def paleta():
    p = np.zeros((256, 3), np.uint8)
    p[:, 0] = np.arange(256)
    p[:, 1] = 255 - np.arange(256)
    p[:, 2] = 7
    return p


def test_lee_un_qim_con_su_cabecera_paleta_e_indices(tmp_path, paleta):
    pixeles = [0, 1, 2, 3, 4, 5, 250, 251, 252, 253, 254, 255]
    ruta = tmp_path / "gato.qim"
    ruta.write_bytes(qim(4, 3, pixeles, paleta.tobytes()))

    img = imagiro.leer(str(ruta))

    assert img.formato == "QIM"
    assert (img.ancho, img.alto) == (4, 3)
    assert img.indexada
    assert img.cabecera == {"Tipo (1)": "Q", "Tipo (2)": "I", "Offset": "1280",
                            "ancho": "4", "alto": "3", "Bits por pixel": "8"}
    assert img.paleta.shape == (256, 3) and img.paleta.dtype == np.uint8
    np.testing.assert_array_equal(img.paleta, paleta)
    np.testing.assert_array_equal(img.indices, np.array(pixeles, np.uint8).reshape(3, 4))
    rgb = img.rgb()
    assert rgb.shape == (3, 4, 3)
    np.testing.assert_array_equal(rgb[2, 3], [255, 0, 7])
    np.testing.assert_array_equal(rgb[0, 1], [1, 254, 7])


def test_umbral_con_numpy_y_vuelta_a_qim(tmp_path, paleta):
    ruta = tmp_path / "a.qim"
    pixeles = np.arange(64, dtype=np.uint8).reshape(8, 8) * 4
    ruta.write_bytes(qim(8, 8, pixeles.tobytes(), paleta.tobytes()))

    img = imagiro.leer(str(ruta))
    binaria = np.where(img.indices > 127, 255, 0).astype(np.uint8)
    salida = tmp_path / "b.qim"
    imagiro.escribir_qim(str(salida), binaria, img.paleta)

    assert salida.read_bytes() == qim(8, 8, binaria.tobytes(), paleta.tobytes())


@pytest.mark.parametrize("vista", [
    lambda a: a,                      # C-contiguous
    lambda a: a[::2, ::3],            # strided both ways
    lambda a: a.T,                    # Fortran order
    lambda a: np.asfortranarray(a),
    lambda a: a[::-1],                # rows backwards
    lambda a: np.broadcast_to(a[0], a.shape),  # one row repeated, stride 0
])
def test_escribir_qim_acepta_cualquier_disposicion(tmp_path, paleta, vista):
    base = (np.arange(20 * 30) % 251).astype(np.uint8).reshape(20, 30)
    a = vista(base)
    ruta = tmp_path / "v.qim"
    imagiro.escribir_qim(str(ruta), a, paleta)
    np.testing.assert_array_equal(imagiro.leer(str(ruta)).indices, a)


def test_escribir_pcx_lee_igual(tmp_path, paleta):
    a = (np.arange(37 * 5) % 256).astype(np.uint8).reshape(5, 37)
    ruta = tmp_path / "a.pcx"
    imagiro.escribir_pcx(str(ruta), a, paleta)
    img = imagiro.leer(str(ruta))
    assert img.formato == "PCX"
    np.testing.assert_array_equal(img.indices, a)
    np.testing.assert_array_equal(img.paleta, paleta)


def test_escribir_pic_recorta_y_rellena_con_gris_126(tmp_path):
    grises = np.full((600, 100), 9, np.uint8)
    grises[0, :] = np.arange(100)
    ruta = tmp_path / "a.pic"
    imagiro.escribir_pic(str(ruta), grises, plantilla=os.environ["IMAGIRO_PLANTILLA"])
    datos = ruta.read_bytes()
    assert len(datos) == 512 + 512 * 512
    assert datos[9:12] == b"PIC"
    img = imagiro.leer(str(ruta))
    assert (img.ancho, img.alto) == (512, 512)
    esperada = np.full((512, 512), 126, np.uint8)
    esperada[:, :100] = grises[:512]
    np.testing.assert_array_equal(img.indices, esperada)


def test_convertir_qim_a_pic_con_cada_formula(tmp_path):
    paleta = np.zeros((256, 3), np.uint8)
    paleta[1] = [255, 0, 0]
    origen = tmp_path / "rojo.qim"
    origen.write_bytes(qim(2, 1, [1, 1], paleta.tobytes()))
    grises = {}
    for formula in ("americana", "europea"):
        destino = tmp_path / (formula + ".pic")
        imagiro.convertir(str(origen), str(destino), formula=formula,
                          plantilla=os.environ["IMAGIRO_PLANTILLA"])
        grises[formula] = imagiro.leer(str(destino)).indices[0, 0]
    # 0.299 x 255 and 0.222 x 255, rounded.
    assert grises == {"americana": 76, "europea": 57}


def test_los_errores_de_fichero_son_oserror_con_el_texto_estandar(tmp_path):
    with pytest.raises(imagiro.ErrorES) as e:
        imagiro.leer(str(tmp_path / "no_existe.qim"))
    assert isinstance(e.value, OSError) and isinstance(e.value, imagiro.Error)
    assert str(e.value) == "File not found"
    assert e.value.codigo == 2
    assert e.value.ruta == str(tmp_path / "no_existe.qim")

    corto = tmp_path / "corto.qim"
    corto.write_bytes(qim(100, 100, [], bytes(768)))
    with pytest.raises(imagiro.ErrorES, match="^Read beyond end of file$"):
        imagiro.leer(str(corto))


def test_un_fichero_que_no_es_de_su_formato_es_error_de_imagen(tmp_path):
    ruta = tmp_path / "falso.qim"
    ruta.write_bytes(b"XX" + bytes(2000))
    with pytest.raises(imagiro.ErrorImagen):
        imagiro.leer(str(ruta))


@pytest.mark.parametrize("indices,paleta,mensaje", [
    (np.zeros((4, 4), np.int32), np.zeros((256, 3), np.uint8), "uint8"),
    (np.zeros((4, 4, 3), np.uint8), np.zeros((256, 3), np.uint8), "2 dimensiones"),
    (np.zeros((4, 4), np.uint8), np.zeros((256, 4), np.uint8), r"\(256, 3\)"),
    (np.zeros((4, 4), np.uint8), np.zeros((257, 3), np.uint8), r"\(256, 3\)"),
    (np.zeros((4, 4), np.uint8), np.zeros((256, 3), np.float32), r"\(256, 3\)"),
])
def test_forma_o_tipo_equivocados_son_valueerror(tmp_path, indices, paleta, mensaje):
    ruta = tmp_path / "x.qim"
    with pytest.raises(ValueError, match=mensaje):
        imagiro.escribir_qim(str(ruta), indices, paleta)
    assert not ruta.exists()


def test_formula_desconocida_es_valueerror(tmp_path):
    with pytest.raises(ValueError, match="americana"):
        imagiro.convertir(str(tmp_path / "a.qim"), str(tmp_path / "a.pic"), formula="asiatica")


def test_los_indices_mantienen_viva_la_imagen(tmp_path, paleta):
    ruta = tmp_path / "a.qim"
    ruta.write_bytes(qim(3, 2, [9, 8, 7, 6, 5, 4], paleta.tobytes()))
    indices = imagiro.leer(str(ruta)).indices
    import gc
    gc.collect()
    np.testing.assert_array_equal(indices, [[9, 8, 7], [6, 5, 4]])

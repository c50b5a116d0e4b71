from typing import Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

ONE: int

def from_degrees(degrees: ArrayLike) -> Union[np.int32, NDArray[np.int32]]: ...
def to_degrees(raw: ArrayLike) -> Union[np.float32, NDArray[np.float32]]: ...

from typing import Any, Optional, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

ONE: int

def from_degrees(degrees: ArrayLike,
                 *, out: Optional[NDArray[Any]] = ...) -> Union[np.int32, NDArray[np.int32]]: ...
def to_degrees(raw: ArrayLike, *, out: Optional[NDArray[Any]] = ...) -> Union[np.float32, NDArray[np.float32]]: ...
